// The file services: text files by lines, atomic replacement and its sweep, file tests and the
// look-up in any letter case.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/lookup.h"
#include "platform/temporaries.h"
#include "platform/text.h"
#include "platform/text_file.h"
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

// A killed run's temporary goes once its target is there again; while the target's name is
// missing it may be the only copy of the file, and one that names no target may be it too.
TEST(AtomicFile, StaleTemporariesGoOnlyWhenTheirTargetIsThere) {
  test::TempDir dir;
  const std::string long_name = std::string(230, 'n') + ".txt";  // too long to be carried whole
  test::write_file(dir.path() / "there.txt", "there");
  test::write_file(dir.path() / long_name, "there");
  // pid 2^22+1 is above Linux's largest pid, so no process has it.
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {".vsm-4194305-0123456789abcdef-there.txt.tmp", true},
      {".vsm-4194305-0123456789abcdef-missing.txt.tmp", false},
      {".vsm-4194305-0123456789abcdef.tmp", false},  // an earlier version's: no target named
      {fs::path(platform::detail::temporary_for(dir.dir() + long_name, "1111111111111111"))
           .filename()
           .string(),
       true},
      {fs::path(platform::detail::temporary_for(dir.dir() + std::string(231, 'm') + ".txt",
                                                "2222222222222222"))
           .filename()
           .string(),
       false},
      {"unrelated.tmp", false},
  };
  for (const auto& c : cases) test::write_file(dir.path() / c.name, "half");
  platform::AtomicFile out(dir.dir() + "t.txt");
  out.write("x");
  ASSERT_TRUE(out.commit());
  for (const auto& c : cases) EXPECT_EQ(fs::exists(dir.path() / c.name), !c.removed) << c.name;
  EXPECT_EQ(cases[3].name.find('n'), std::string::npos) << "the long name is hashed";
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
