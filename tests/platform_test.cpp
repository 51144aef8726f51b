#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "test_support.h"

namespace fs = std::filesystem;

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
  struct Case {
    int platform::ErrorCodes::*code;
    const char8_t* japanese;
  } const cases[] = {{&platform::ErrorCodes::disk_full, u8"ディスクの空き容量が足りません"},
                     {&platform::ErrorCodes::read_only_file, u8"読み取り専用のファイルです"},
                     {&platform::ErrorCodes::is_directory, u8"同じ名前のフォルダがあります"}};
  for (const Case& c : cases) {
    const std::string text = platform::describe_error(platform::kErrors.*c.code);
    EXPECT_EQ(text.rfind(test::sj(c.japanese) + " (", 0), 0u)
        << platform::cp932_to_utf8_shown(text);
    EXPECT_GT(text.size(), test::sj(c.japanese).size() + 3);  // the system's words in brackets
    EXPECT_EQ(text.back(), ')');
  }
  if (!test::kWindows) {
    EXPECT_EQ(platform::describe_error(platform::kErrors.disk_full),
              test::sj(u8"ディスクの空き容量が足りません") + " (" + std::strerror(ENOSPC) + ")");
  }
}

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

TEST(Cp932, ConvertsBothWaysAndRefusesWhatItCannotHold) {
  EXPECT_EQ(platform::utf8_to_cp932("■＞　（）"),
            std::string("\x81\xA1\x81\x84\x81\x40\x81\x69\x81\x6A"));
  EXPECT_EQ(platform::cp932_to_utf8("\x83\x5C\x95\x5C"), std::string("ソ表"));
  EXPECT_EQ(platform::utf8_to_cp932("\\"), "\\");  // the backslash stays a backslash
  EXPECT_FALSE(platform::utf8_to_cp932("한"));
  EXPECT_FALSE(platform::cp932_to_utf8("\x81"));
  EXPECT_FALSE(platform::utf8_to_cp932("\xFF"));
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
