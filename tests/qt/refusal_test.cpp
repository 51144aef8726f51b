// The wording of a refused edit, apart from any window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "window/refusal.h"

namespace {

using test::sj;
using ui::Refusal;
using ui::refusal_message;

// One row of the table below. A count or flag that a row leaves out keeps the default `Refusal`
// gives it, so each row spells out just what matters to its wording.
struct MessageCase {
  const char* name;
  Refusal refusal;
  const char8_t* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `MessageCase`. A failure then prints the row's name in place of the struct's raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class RefusalMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(RefusalMessageTest, SaysWhatWasKeptOut) {
  // The whole text is compared, line breaks included, so a stray newline at the end fails too.
  // `sj` brings the UTF-8 literal into the encoding of the message.
  EXPECT_EQ(refusal_message(GetParam().refusal), sj(GetParam().expected));
}

// The lambda at the end turns each row's name into the test's name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalMessageTest,
    ::testing::Values(
        MessageCase{"TypedLineBreak",
                    {.line_breaks = 1},
                    u8"改行は入力できません。\nその文字は入力されませんでした。"},
        MessageCase{"TypedControl",
                    {.controls = 1},
                    u8"制御文字は入力できません。\nその文字は入力されませんでした。"},
        MessageCase{"TypedOutside",
                    {.outside_cp932 = 1},
                    u8"この文字は使えません。\nその文字は入力されませんでした。\n"
                    u8"似た文字に置き換えて入力して下さい。"},
        MessageCase{"PastedLineBreaks",
                    {.line_breaks = 2, .several = true},
                    u8"貼り付けなどで入力しようとした文字列に、\n改行が含まれています。\n"
                    u8"その文字列は一文字も入力されませんでした。"},
        MessageCase{"PastedOutside",
                    {.outside_cp932 = 1, .several = true},
                    u8"貼り付けなどで入力しようとした文字列に、\n"
                    u8"使えない文字が含まれています。\n"
                    u8"その文字列は一文字も入力されませんでした。\n"
                    u8"使えない文字は、似た文字に置き換えて下さい。"},
        MessageCase{"PastedLineBreakAndControl",
                    {.line_breaks = 1, .controls = 3, .several = true},
                    u8"貼り付けなどで入力しようとした文字列に、\n改行と制御文字が含まれています。\n"
                    u8"その文字列は一文字も入力されませんでした。"},
        MessageCase{"PastedAllKinds",
                    {.line_breaks = 1, .controls = 1, .outside_cp932 = 1, .several = true},
                    u8"貼り付けなどで入力しようとした文字列に、\n"
                    u8"使えない文字、改行と制御文字が含まれています。\n"
                    u8"その文字列は一文字も入力されませんでした。\n"
                    u8"使えない文字は、似た文字に置き換えて下さい。"},
        // An input method's commit is no paste.
        MessageCase{"CommittedOutside",
                    {.outside_cp932 = 2, .several = true, .source = ui::Source::input_method},
                    u8"日本語入力で確定しようとした文字列に、\n"
                    u8"使えない文字が含まれています。\n"
                    u8"その文字列は一文字も入力されませんでした。\n"
                    u8"使えない文字は、似た文字に置き換えて下さい。"},
        MessageCase{"CommittedOne",
                    {.outside_cp932 = 1, .source = ui::Source::input_method},
                    u8"この文字は使えません。\nその文字は入力されませんでした。\n"
                    u8"似た文字に置き換えて入力して下さい。"},
        // Several characters from one key: no cause is named.
        MessageCase{"TypedSeveral",
                    {.line_breaks = 1, .controls = 1, .several = true, .source = ui::Source::typed},
                    u8"入力しようとした文字列に、\n改行と制御文字が含まれています。\n"
                    u8"その文字列は一文字も入力されませんでした。"}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts with one empty line, so "a\nb" gives two lines, and a text ending in a newline gives an
// empty last one. Empty text gives a single empty line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// Every mix of kinds, one character or several, however they came: short lines, each kind
// named exactly when it was refused, and a paste or an input method named only when it brought
// the characters.
TEST(RefusalMessage, EveryMixFitsTheMessageBoxAndNamesItsKinds) {
  using ui::Source;
  // `kinds` is a bit mask: 1 for line breaks, 2 for controls, 4 for characters outside CP932. 5,
  // for example, sets line_breaks and outside_cp932 to 1 and controls to 0. 0 is left out, as
  // nothing would be refused.
  for (int kinds = 1; kinds < 8; ++kinds) {
    for (const bool several : {false, true}) {
      for (const Source source : {Source::pasted, Source::typed, Source::input_method}) {
        const Refusal r{.line_breaks = kinds & 1,
                        .controls = (kinds >> 1) & 1,
                        .outside_cp932 = (kinds >> 2) & 1,
                        .several = several,
                        .source = source};
        // 3, 5, 6 and 7 have more than one bit set, which a single character cannot be.
        if (!several && kinds != 1 && kinds != 2 && kinds != 4)
          continue;  // one character, one kind
        SCOPED_TRACE(testing::Message() << "kinds " << kinds << " several " << several << " source "
                                        << static_cast<int>(source));
        const std::string text = refusal_message(r);
        for (const std::string& line : lines_of(text)) {
          // Catches an empty message, a doubled newline and a newline at the end.
          EXPECT_FALSE(line.empty());
          // A full-width character takes two bytes in CP932, so 60 bytes hold 30 of them.
          EXPECT_LE(line.size(), 60u) << "more than 30 full-width characters";  // CP932 bytes
        }
        // Searches the text unsplit, so a phrase broken by a newline does not count as found.
        auto names = [&](const char8_t* word) { return text.find(sj(word)) != std::string::npos; };
        // Equality checks both ways: a refused kind left out fails, and so does a kind named
        // without cause.
        EXPECT_EQ(names(u8"改行"), r.line_breaks > 0);
        EXPECT_EQ(names(u8"制御文字"), r.controls > 0);
        // A character it cannot keep is told with what to do, and never by its code page.
        EXPECT_EQ(names(u8"似た文字に置き換えて"), r.outside_cp932 > 0);
        EXPECT_FALSE(names(u8"Shift-JIS") || names(u8"ＳＪＩＳ"));
        EXPECT_EQ(names(u8"一文字も入力されませんでした"), several);
        // This phrase is no part of the one above, where 列 follows 文字, so the two checks cannot
        // satisfy each other.
        EXPECT_EQ(names(u8"その文字は入力されませんでした"), !several);
        // With one character the source makes no difference: neither cause may be named.
        EXPECT_EQ(names(u8"貼り付け"), several && source == Source::pasted);
        EXPECT_EQ(names(u8"日本語入力"), several && source == Source::input_method);
      }
    }
  }
}

}  // namespace
