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

using test::sj;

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

// A file without a mark is UTF-8 when its bytes are UTF-8 and CP932 holds what they say, even
// where they are valid CP932 too (ﾐｱ, D0 B1, is б); CP932 only where that reading fails.
TEST(LineReader, AFileWithoutAMarkIsUtf8OnlyWhereCp932HoldsWhatItSays) {
  using Form = platform::TextForm;
  struct Case {
    const char* name;
    std::string bytes;
    Form form;
    std::string line;  // the first line, in CP932
  } const cases[] = {
      // Every sequence two bytes long, and the bytes valid CP932 as well.
      {"Cyrillic", "SCRIPTNAME = \xD0\xB1\r\n", Form::utf8, sj(u8"SCRIPTNAME = б")},
      {"Greek and signs", "\xCE\xB1\xC3\x97\xC2\xB0", Form::utf8, sj(u8"α×°")},
      {"kanji", "\xE6\x97\xA5\xE5\xA0\xB1", Form::utf8, sj(u8"日報")},
      // UTF-8 of á, which CP932 cannot hold: the half-width ﾃｱ it is as CP932.
      {"katakana that is also UTF-8", "\xC3\xA1", Form::cp932, "\xC3\xA1"},
      {"plain ASCII", "a=b", Form::cp932, "a=b"},
      {"CP932 that is no UTF-8", sj(u8"表ソ"), Form::cp932, sj(u8"表ソ")},
      {"marked", "\xEF\xBB\xBF\xD0\xB1", Form::utf8, sj(u8"б")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::text_form(c.bytes), c.form);
    test::TempDir dir;
    test::write_file(dir.path() / "f", c.bytes);
    platform::LineReader in(dir.dir() + "f");
    EXPECT_EQ(in.form(), c.form);
    std::string line;
    bool exact = false;
    ASSERT_TRUE(in.next(line, &exact));
    EXPECT_EQ(line, c.line) << platform::cp932_to_utf8_shown(line);
    EXPECT_TRUE(exact);
  }
}

// The largest file is read whole; a byte more is refused, and gives no line.
TEST(LineReader, AFileOfTheLargestSizeIsReadAndOneByteMoreIsRefused) {
  test::TempDir dir;
  for (const std::size_t size : {platform::kTextFileLimit, platform::kTextFileLimit + 1}) {
    SCOPED_TRACE(size);
    std::string bytes(size, 'x');
    for (std::size_t at = 1023; at < size; at += 1024) bytes[at] = '\n';
    test::write_file(dir.path() / "f", bytes);
    platform::LineReader in(dir.dir() + "f");
    std::size_t read = 0;
    std::string line;
    while (in.next(line)) read += line.size() + 1;
    if (size == platform::kTextFileLimit) {
      EXPECT_EQ(in.error(), 0);
      EXPECT_EQ(read, size);
    } else {
      EXPECT_EQ(in.error(), platform::kErrors.too_large);
      EXPECT_EQ(read, 0u);
    }
  }
}

// What a save keeps of a line it cannot take is its bytes as the file holds them: per form, no
// line end, no mark, and no Ctrl-Z that ends the file.
TEST(LineReader, GivesEachLineAsTheFileHoldsItAndEndsAtAFinalCtrlZ) {
  const std::string le_a = test::utf16_bytes(u"a\u00e9", true);
  const std::string be_b = test::utf16_bytes(u"b", false);
  struct Case {
    const char* name;
    std::string file;
    Lines lines;  // CP932
    Lines raw;
  } const cases[] = {
      {"CP932",
       "a\x1A"
       "b\r\nc\x1A\x1A",
       {"a\x1A"
        "b",
        "c"},
       {"a\x1A"
        "b",
        "c"}},
      {"UTF-8 with its mark",
       "\xEF\xBB\xBF\xC3\xA9\r\n\xE3\x81\x82\x1A",
       {"?", test::sj(u8"あ")},
       {"\xC3\xA9", "\xE3\x81\x82"}},
      {"UTF-16LE",
       "\xFF\xFE" + le_a + test::utf16_bytes(u"\r\r\n\x1A", true) + "x",
       {"a?", ""},
       {le_a, ""}},
      {"UTF-16BE", "\xFE\xFF" + be_b + test::utf16_bytes(u"\n\x1A\x1A", false), {"b"}, {be_b}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::write_file(dir.path() / "f", c.file);
    platform::LineReader in(dir.dir() + "f");
    Lines lines, raw;
    std::string line;
    while (in.next(line)) {
      lines.push_back(line);
      raw.emplace_back(in.raw());
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(raw, c.raw);
  }
}

// A value for the eye names what CP932 lacks by its code, and a form holds CP932 text exactly.
TEST(TextForms, ShownWithCodesAndCp932InForm) {
  using platform::TextForm;
  EXPECT_EQ(
      platform::shown_with_codes("caf\xC3\xA9 \xE3\x80\x9C\xFF\xF0\x9F\x98\x80", TextForm::utf8),
      "caf<U+00E9> <U+301C><FF><U+1F600>");
  EXPECT_EQ(platform::shown_with_codes(test::utf16_bytes(u"\u3042\xD800"
                                                         "x",
                                                         true),
                                       TextForm::utf16le),
            test::sj(u8"あ") + "<U+D800>x");
  EXPECT_EQ(platform::cp932_in_form(test::sj(u8"あ～"), TextForm::utf8),
            "\xE3\x81\x82\xEF\xBD\x9E");
  EXPECT_EQ(platform::cp932_in_form("a", TextForm::utf16be), std::string("\0a", 2));
  EXPECT_EQ(platform::cp932_in_form("\x85\x40", TextForm::utf8), std::nullopt);
  EXPECT_EQ(platform::cp932_in_form("\x85\x40", TextForm::cp932), "\x85\x40");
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
