#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"
#include "test_support.h"

namespace fs = std::filesystem;

// As the programs do at start (Qt sets the user's locale): the C library then speaks it, which
// the failure messages' tests see when they run under a Japanese locale.
[[maybe_unused]] const char* const kUsersLocale = std::setlocale(LC_ALL, "");

namespace {

std::vector<std::string> lines_of(const std::string& bytes) {
  test::TempDir dir;
  test::write_file(dir.path() / "f", bytes);
  platform::LineReader in(dir.dir() + "f");
  std::vector<std::string> lines;
  std::string line;
  while (in.next(line)) lines.push_back(line);
  EXPECT_EQ(in.error(), 0);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReader, SplitsOnEveryKindOfLineEnd) {
  EXPECT_EQ(lines_of(""), Lines{});
  EXPECT_EQ(lines_of("a"), Lines{"a"});
  EXPECT_EQ(lines_of("a\r\n"), Lines{"a"});
  EXPECT_EQ(lines_of("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(lines_of("\r\n\r\n"), (Lines{"", ""}));
  EXPECT_EQ(lines_of("a\n\rb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(lines_of(std::string("x\0y\r\n", 5)), Lines{std::string("x\0y", 3)});
}

TEST(LineReader, CrLfSplitAcrossTheBufferIsOneLineEnd) {
  for (std::size_t at : {64 * 1024 - 2, 64 * 1024 - 1, 64 * 1024, 128 * 1024 - 1}) {
    std::string bytes(at, 'a');
    bytes += "\r\nb\r\n";
    const Lines lines = lines_of(bytes);
    ASSERT_EQ(lines.size(), 2u) << at;
    EXPECT_EQ(lines[0].size(), at);
    EXPECT_EQ(lines[1], "b");
  }
}

TEST(LineReader, MissingFileReportsAnError) {
  platform::LineReader in("/nonexistent-dir-vsm/none");
  EXPECT_FALSE(in.is_open());
  EXPECT_NE(in.error(), 0);
  std::string line;
  EXPECT_FALSE(in.next(line));
}

TEST(AtomicFile, NothingChangesUntilCommit) {
  test::TempDir dir;
  const fs::path target = dir.path() / "t.txt";
  test::write_file(target, "old");
  {
    platform::AtomicFile out(dir.dir() + "t.txt");
    ASSERT_TRUE(out.ok());
    out.write_line("new");
    EXPECT_EQ(test::read_file(target), "old");
  }  // dropped without commit
  EXPECT_EQ(test::read_file(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  platform::AtomicFile out(dir.dir() + "t.txt");
  out.write_line("new");
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(test::read_file(target), "new\r\n");
}

TEST(AtomicFile, FailureToCreateIsReported) {
  platform::AtomicFile out("/nonexistent-dir-vsm/t.txt");
  EXPECT_FALSE(out.ok());
  out.write("x");
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(out.error(), platform::kErrors.not_found);
}

TEST(DescribeError, NamesTheReasonInJapaneseAndInTheSystemsWords) {
  using E = platform::ErrorCodes;
  using platform::Access;
  struct Case {
    int E::*code;
    Access access;
    const char8_t* japanese;
    bool system_words;  // the system's own words follow in brackets
  } const cases[] = {
      {&E::disk_full, Access::write, u8"ディスクの空き容量が足りません", true},
      {&E::read_only_file, Access::write, u8"読み取り専用のファイルです", true},
      {&E::is_directory, Access::write, u8"同じ名前のフォルダがあります", true},
      // A read is told as a read: no advice about writing, no folder "beside" the file.
      {&E::is_directory, Access::read, u8"ファイルではなくフォルダです", true},
      {&E::access_denied, Access::read, u8"読み込む権限がありません", true},
      // The program's own codes have no words of the system's: no bare number follows.
      {&E::not_regular, Access::read, u8"通常のファイルではありません（装置やパイプなど）", false},
      {&E::too_large, Access::read, u8"ファイルが大きすぎます", false},
  };
  for (const Case& c : cases) {
    const std::string text = platform::describe_error(platform::kErrors.*c.code, c.access);
    SCOPED_TRACE(platform::cp932_to_utf8_shown(text));
    // Wine has no words for some codes that Windows explains; windows_tests holds those.
    if (c.system_words && (!test::kWindows || text.size() > test::sj(c.japanese).size())) {
      EXPECT_EQ(text.rfind(test::sj(c.japanese) + " (", 0), 0u);
      EXPECT_GT(text.size(), test::sj(c.japanese).size() + 3);
      EXPECT_EQ(text.back(), ')');
    } else {
      EXPECT_EQ(text, test::sj(c.japanese));
    }
  }
  if (!test::kWindows) {
    EXPECT_EQ(platform::describe_error(platform::kErrors.disk_full),
              test::sj(u8"ディスクの空き容量が足りません") + " (" +
                  platform::utf8_to_cp932(std::strerror(ENOSPC)).value() + ")");
  }
}

#ifndef _WIN32
// The C library speaks the user's locale in that locale's encoding: on a Japanese desktop its
// words are Japanese UTF-8, shown like every other text once converted.
TEST(DescribeError, TheSystemsWordsInAJapaneseLocaleAreShownAsThemselves) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "ja_JP.UTF-8"), nullptr)
      << "the locale ja_JP.UTF-8 is missing: bash tools/install-deps.sh test makes it";
  const std::string japanese = std::strerror(EACCES);
  const std::string text = platform::describe_error(platform::kErrors.access_denied);
  std::setlocale(LC_ALL, before.c_str());
  ASSERT_NE(japanese, "Permission denied") << "no Japanese texts of the C library (libc-l10n)";
  EXPECT_EQ(text, test::sj(u8"アクセスする権限がありません") + " (" +
                      platform::utf8_to_cp932(japanese).value() + ")")
      << platform::cp932_to_utf8_shown(text);
}
#endif

TEST(AtomicFile, StaleTemporariesOfDeadRunsAreRemoved) {
  test::TempDir dir;
  // pid 2^22+1 is above Linux's largest pid, so no process has it.
  const fs::path stale = dir.path() / ".vsm-4194305-0123456789abcdef.tmp";
  const fs::path other = dir.path() / "unrelated.tmp";
  test::write_file(stale, "half");
  test::write_file(other, "mine");
  platform::AtomicFile out(dir.dir() + "t.txt");
  out.write("x");
  ASSERT_TRUE(out.commit());
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(other));
}

// The writer's own hold, not a test's stand-in for it: another writer's sweep in the same
// folder, while this one is still writing, leaves its temporary alone. Under Wine a temporary
// that shared its deletion would pass too (a delete there is only pending, and the name stays
// until the last handle goes): windows_tests sees the sweep's delete refused.
TEST(AtomicFile, AnotherWritersSweepLeavesATemporaryBeingWritten) {
  test::TempDir dir;
  platform::AtomicFile first(dir.dir() + "first.txt");
  ASSERT_TRUE(first.ok());
  first.write(std::string(2u << 20, 'a'));  // past the buffer: bytes in the file already
  std::vector<fs::path> temporaries;
  for (const auto& entry : fs::directory_iterator(dir.path())) temporaries.push_back(entry.path());
  ASSERT_EQ(temporaries.size(), 1u);
  const std::string name = temporaries[0].filename().string();
  ASSERT_EQ(name.rfind(".vsm-", 0), 0u) << name;

  platform::AtomicFile second(dir.dir() + "second.txt");
  second.write_line("second");
  ASSERT_TRUE(second.commit());  // its sweep has run
  EXPECT_TRUE(fs::exists(temporaries[0]));
  first.write_line("end");
  ASSERT_TRUE(first.commit()) << first.error();
  EXPECT_EQ(fs::file_size(dir.path() / "first.txt"), (2u << 20) + 5);
  EXPECT_EQ(test::read_file(dir.path() / "second.txt"), "second\r\n");
}

TEST(Cp932, ConvertsBothWaysAndRefusesWhatItCannotHold) {
  EXPECT_EQ(platform::utf8_to_cp932("■＞　（）"),
            std::string("\x81\xA1\x81\x84\x81\x40\x81\x69\x81\x6A"));
  EXPECT_EQ(platform::cp932_to_utf8("\x83\x5C\x95\x5C"), std::string("ソ表"));
  EXPECT_EQ(platform::utf8_to_cp932("\\"), "\\");  // the backslash stays a backslash
  EXPECT_FALSE(platform::utf8_to_cp932("한"));
  EXPECT_FALSE(platform::cp932_to_utf8("\x81"));
  EXPECT_FALSE(platform::utf8_to_cp932("\xFF"));
}

TEST(Files, TheExactNameWinsWhereverTheFolderListsIt) {
  const std::string name = "TALVENKO.INI";
  std::vector<std::string> listed = {"talvenko.ini", "TALVENKO.INI", "Talvenko.Ini", "other"};
  std::sort(listed.begin(), listed.end());
  const auto all_files = [](const std::string&) { return true; };
  do {
    EXPECT_EQ(platform::detail::pick_any_case(listed, name, all_files), name);
  } while (std::next_permutation(listed.begin(), listed.end()));
  // Without it, the first one listed that is a file; a folder of the name does not count.
  const auto not_exact = [&](const std::string& n) { return n != name; };
  EXPECT_EQ(platform::detail::pick_any_case({"Talvenko.Ini", "TALVENKO.INI", "talvenko.ini"}, name,
                                            not_exact),
            "Talvenko.Ini");
  EXPECT_EQ(platform::detail::pick_any_case({"other", "TALVENKO.IN"}, name, all_files),
            std::nullopt);
}

TEST(Files, ExistenceIsForRegularFilesAndAnyCaseOnRequest) {
  test::TempDir dir;
  test::write_file(dir.path() / "NiFTerm.ExE", "");
  fs::create_directory(dir.path() / "sub");
  EXPECT_TRUE(platform::file_exists(dir.dir() + "NiFTerm.ExE"));
  EXPECT_FALSE(platform::file_exists(dir.dir() + "sub"));
  EXPECT_TRUE(platform::file_exists_any_case(dir.dir(), "nifterm.exe"));
  EXPECT_FALSE(platform::file_exists_any_case(dir.dir(), "nifterm.ex"));
  EXPECT_FALSE(platform::file_exists_any_case(dir.dir(), "SUB"));
}

}  // namespace
