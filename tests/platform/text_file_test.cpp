// Text files read whole by lines, in the form an editor saved them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors.h"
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

}  // namespace
