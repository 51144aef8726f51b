// What the text boxes take, written once for both faces: the judging of an edit, the JIS-based
// forms and the full-width forms of the ASCII boxes, the typing limit, the bytes a box gives
// back, and the one refusal that waits to be told.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message.h"
#include "platform/text.h"
#include "settings/settings.h"
#include "test_support.h"
#include "window/headless.h"
#include "window/input.h"
#include "window/logic.h"
#include "window/tables.h"

namespace {

using test::sj;
using ui::Entry;
using ui::Refusal;
using ui::Source;

// A box of the main window's table, by name.
const ui::ControlDef& box(std::string_view name) {
  for (const ui::ControlDef& c : ui::FRM_MAIN.controls) {
    if (c.kind == ui::Kind::TextBox && name == c.name) return c;
  }
  throw std::invalid_argument(std::string(name));
}

// ---- the JIS-based forms, converted and taken ----------------------------------------------

struct JisFormCase {
  const char* name;
  char16_t jis;         // the JIS-based form
  const char8_t* utf8;  // the same, as a file written elsewhere holds it
  char16_t own;         // the code CP932's conversion gives the character on every system
  const char* cp932;    // the character's bytes
};

void PrintTo(const JisFormCase& c, std::ostream* os) { *os << c.name; }

class JisForms : public ::testing::TestWithParam<JisFormCase> {};

TEST_P(JisForms, AreTakenAsCp932sCharacterWhileTheExactConversionRefusesThem) {
  const JisFormCase& c = GetParam();
  EXPECT_EQ(platform::cp932_form(c.jis), c.own);
  EXPECT_EQ(platform::cp932_to_utf16(c.cp932), std::u16string(1, c.own));
  EXPECT_EQ(platform::utf16_to_cp932(std::u16string(1, c.own)), c.cp932);
  // A path holding the JIS form would come back as another name.
  EXPECT_EQ(platform::utf16_to_cp932(std::u16string(1, c.jis)), std::nullopt);
  EXPECT_EQ(platform::utf8_to_cp932(reinterpret_cast<const char*>(c.utf8)), std::nullopt);
  // Text a person wrote elsewhere, as a box takes it.
  EXPECT_EQ(platform::written_utf8_to_cp932(reinterpret_cast<const char*>(c.utf8)), c.cp932);
  EXPECT_EQ(ui::taken_form(std::u16string(1, c.jis), box("txt_script")), std::u16string(1, c.own));
  EXPECT_FALSE(ui::judge(std::u16string(1, c.jis), Source::pasted).any());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JisForms,
    ::testing::Values(JisFormCase{"WaveDash", u'\u301C', u8"\u301C", u'\uFF5E', "\x81\x60"},
                      JisFormCase{"DoubleVerticalLine", u'\u2016', u8"\u2016", u'\u2225',
                                  "\x81\x61"},
                      JisFormCase{"MinusSign", u'\u2212', u8"\u2212", u'\uFF0D', "\x81\x7C"},
                      JisFormCase{"Cent", u'\u00A2', u8"\u00A2", u'\uFFE0', "\x81\x91"},
                      JisFormCase{"Pound", u'\u00A3', u8"\u00A3", u'\uFFE1', "\x81\x92"},
                      JisFormCase{"Not", u'\u00AC', u8"\u00AC", u'\uFFE2', "\x81\xCA"},
                      JisFormCase{"EmDash", u'\u2014', u8"\u2014", u'\u2015', "\x81\x5C"}),
    [](const auto& info) { return std::string(info.param.name); });

// The yen signs of keyboards, input methods and Japanese documents. ¥ is no CP932 character:
// every box takes it as the 0x5C that Japanese Windows gives for the ¥ key (the script name's rule
// then refuses it there). ￥ is CP932's 81 8F, an ASCII 0x5C only where the text goes out as
// ASCII. A path or a file keeps the exact conversion, which refuses ¥.
TEST(BoxInput, TheYenSignsAreTakenAs5CWhereTheTextIsAscii) {
  struct Case {
    const char* box;
    std::u16string inserted, taken;
  } const cases[] = {
      {"txt_id", u"a\u00A5b\uFFE5", u"a\\b\\"},
      {"txt_pass", u"\u00A5\uFFE5p", u"\\\\p"},
      {"txt_midoku", u"\u00A5\uFFE5", u"\\\\"},
      {"txt_script", u"a\u00A5b\uFFE5", u"a\\b\uFFE5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    for (const Source source : {Source::typed, Source::pasted, Source::input_method}) {
      const ui::Edit e = ui::take_edit(u"", c.inserted, box(c.box), source);
      EXPECT_FALSE(e.refusal.any());
      EXPECT_EQ(e.text, c.taken);
    }
    EXPECT_TRUE(platform::utf16_to_cp932(ui::taken_form(c.inserted, box(c.box))).has_value());
  }
  EXPECT_EQ(platform::utf16_to_cp932(ui::taken_form(u"\uFFE5", box("txt_script"))), "\x81\x8F");
  EXPECT_EQ(platform::utf16_to_cp932(u"\u00A5"), std::nullopt);
  EXPECT_EQ(platform::written_utf8_to_cp932("\xC2\xA5"), std::nullopt);
}

// ---- what a box takes ------------------------------------------------------------------------

struct InsertedCase {
  std::u16string before, after, inserted;
};

TEST(BoxInput, TheInsertedPartNeverSplitsASurrogatePair) {
  const InsertedCase cases[] = {
      {u"ab", u"aXb", u"X"},
      {u"ab", u"ab", u""},
      {u"", u"xyz", u"xyz"},
      {u"abc", u"aZc", u"Z"},                         // a replaced selection
      {u"aa", u"aaa", u"a"},                          // the same character again
      {u"\U0001F600", u"\U0001F601", u"\U0001F601"},  // the same first half
      {u"x\U0001F600", u"x\U0001F600\U0001F600", u"\U0001F600"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ui::inserted_part(cases[i].before, cases[i].after), cases[i].inserted)
        << "case " << i;
  }
}

struct JudgeCase {
  const char* name;
  std::u16string inserted;
  Refusal want;
};

void PrintTo(const JudgeCase& c, std::ostream* os) { *os << c.name; }

class Judging : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(Judging, CountsEachKindAndSaysHowTheCharactersCame) {
  const JudgeCase& c = GetParam();
  for (const Source source : {Source::typed, Source::pasted, Source::input_method}) {
    const Refusal r = ui::judge(c.inserted, source);
    EXPECT_EQ(r.line_breaks, c.want.line_breaks);
    EXPECT_EQ(r.controls, c.want.controls);
    EXPECT_EQ(r.outside_cp932, c.want.outside_cp932);
    EXPECT_EQ(r.several, c.want.several);
    EXPECT_EQ(r.source, source);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Judging,
    ::testing::Values(
        JudgeCase{"Nothing", u"", {}}, JudgeCase{"Kana", u"\u30BD\u8868", {.several = true}},
        JudgeCase{"LineFeed", u"\n", {.line_breaks = 1}},
        JudgeCase{"Lines", u"ab\r\ncd", {.line_breaks = 2, .several = true}},
        JudgeCase{"Delete", u"\x7F", {.controls = 1}},
        JudgeCase{"Euro", u"\u20AC", {.outside_cp932 = 1}},
        JudgeCase{"PairBeyondThePlane", u"\U0001F600", {.outside_cp932 = 1}},
        JudgeCase{"HalfAPair", std::u16string(1, 0xD83D), {.outside_cp932 = 1}},
        JudgeCase{"AllKinds",
                  u"a\u00E9\x01\n",
                  {.line_breaks = 1, .controls = 1, .outside_cp932 = 1, .several = true}},
        JudgeCase{
            "JisFormsAmongOthers", u"\u301C\u2212x\u20AC", {.outside_cp932 = 1, .several = true}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TakenCase {
  const char* name;
  std::u16string inserted;
  const char* box;
  std::u16string taken;
};

void PrintTo(const TakenCase& c, std::ostream* os) { *os << c.name; }

class TakenForm : public ::testing::TestWithParam<TakenCase> {};

TEST_P(TakenForm, UnitForUnit) {
  EXPECT_EQ(ui::taken_form(GetParam().inserted, box(GetParam().box)), GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakenForm,
    ::testing::Values(
        TakenCase{"WaveDashInAText", u"a\u301Cb", "txt_script", u"a\uFF5Eb"},
        TakenCase{"FullWidthDigitsStayInAText", u"\uFF11\uFF12", "txt_script", u"\uFF11\uFF12"},
        // Both ends of each range, and the neighbours just outside them.
        TakenCase{"FullWidthDigits", u"\uFF10\uFF11\uFF12\uFF19", "txt_id", u"0129"},
        TakenCase{"FullWidthLetters", u"\uFF4E\uFF49\uFF46\uFF54\uFF59\uFF21\uFF3A\uFF41\uFF5A",
                  "txt_id", u"niftyAZaz"},
        TakenCase{"NeighboursOfTheRanges", u"\uFF0F\uFF1A\uFF20\uFF3B\uFF40\uFF5B", "txt_id",
                  u"\uFF0F\uFF1A\uFF20\uFF3B\uFF40\uFF5B"},
        TakenCase{"FullWidthMinus", u"\uFF0D\uFF15", "txt_id", u"-5"},
        TakenCase{"JisMinusSign", u"\u2212\uFF17", "txt_id", u"-7"},
        TakenCase{"JisMinusSignInAText", u"\u2212", "txt_script", u"\uFF0D"},
        // Nothing else changes: kana, kanji, full-width signs other than the minus.
        TakenCase{"OthersAsTheyAre", u"\uFF71\u8868\uFF0B\uFF5E", "txt_id",
                  u"\uFF71\u8868\uFF0B\uFF5E"},
        TakenCase{"Pair", u"\U0001F600", "txt_id", u"\U0001F600"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxInput, AnEditIsTakenWholeOrNotAtAllAndOnlyWhatItAddsChanges) {
  ui::Edit e = ui::take_edit(u"AB", u"A\uFF11\uFF12B", box("txt_id"), Source::pasted);
  EXPECT_FALSE(e.refusal.any());
  EXPECT_EQ(e.text, u"A12B");
  // What the program put in stays as it is.
  e = ui::take_edit(u"\uFF21\uFF22", u"\uFF21\uFF22\uFF13", box("txt_id"), Source::typed);
  EXPECT_EQ(e.text, u"\uFF21\uFF223");
  e = ui::take_edit(u"ab", u"a\u301Cb", box("txt_script"), Source::input_method);
  EXPECT_EQ(e.text, u"a\uFF5Eb");
  e = ui::take_edit(u"AB", u"A1\n2B", box("txt_id"), Source::input_method);
  EXPECT_TRUE(e.refusal.any());
  EXPECT_EQ(e.refusal.line_breaks, 1);
  EXPECT_EQ(e.refusal.source, Source::input_method);
  EXPECT_TRUE(e.text.empty());
}

TEST(BoxInput, ALongerTextOfTheProgramRaisesTheTypingLimitToItsLength) {
  struct Case {
    int max_length;
    std::u16string shown;
    int limit;
  } cases[] = {{8, u"ABC", 8},
               {8, u"", 8},
               {8, u"ABCDEFGH", 8},
               {8, u"ABCDEFGHIJ", 10},
               {0, u"ABCDEFGHIJ", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ui::typing_limit(c.max_length, c.shown), c.limit)
        << c.max_length << " " << c.shown.size();
  }
}

TEST(BoxInput, TheProgramsBytesComeBackWhileTheBoxStillShowsThem) {
  struct Case {
    const char* what;
    std::u16string now;
    std::optional<std::string> put;
    std::string bytes;
  } cases[] = {
      {"a lead byte alone, left alone", u"A\uFFFD", "A\x81", "A\x81"},
      {"a lead byte alone, edited", u"A\uFFFDc", "A\x81", "A?c"},
      // The NEC duplicate of ≒, which Unicode turns into the JIS row's 81 E0.
      {"a duplicate, left alone", u"\u2252", "\x87\x90", "\x87\x90"},
      {"a duplicate typed", u"\u2252", std::nullopt, "\x81\xE0"},
      {"edited", u"ABC", "AB", "ABC"},
      {"emptied", u"", "AB", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::box_bytes(c.now, c.put), c.bytes) << c.what;
  }
}

TEST(BoxInput, TheIdAndCountBoxesTakeAsciiWithoutAnInputMethod) {
  struct Want {
    Entry entry;
    bool input_method;
  };
  const std::map<std::string, Want> want = {{"txt_script", {Entry::text, true}},
                                            {"txt_id", {Entry::ascii, false}},
                                            {"txt_pass", {Entry::text, false}},
                                            {"txt_midoku", {Entry::ascii, false}}};
  std::size_t boxes = 0;
  for (const ui::ControlDef& c : ui::FRM_MAIN.controls) {
    if (c.kind != ui::Kind::TextBox) continue;
    SCOPED_TRACE(c.name);
    ++boxes;
    ASSERT_EQ(want.count(c.name), 1u);
    EXPECT_EQ(c.entry, want.at(c.name).entry);
    EXPECT_EQ(ui::takes_input_method(c), want.at(c.name).input_method);
  }
  EXPECT_EQ(boxes, want.size());
}

// ---- the refusal that waits ----------------------------------------------------------------

class WaitingRefusal : public ::testing::Test, public test::CoreFixture {};

TEST_F(WaitingRefusal, EditsRefusedBeforeItIsToldGiveOneMessage) {
  ui::PendingRefusal pending;
  EXPECT_FALSE(pending.waiting());
  EXPECT_TRUE(pending.hold({.line_breaks = 1}));
  EXPECT_FALSE(pending.hold({.outside_cp932 = 2, .several = true}));
  EXPECT_TRUE(messages.empty());  // not inside the event that refused
  pending.tell();
  pending.tell();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], sj(u8"改行は入力できません。\nその文字は入力されませんでした。"));
  EXPECT_FALSE(pending.waiting());
  // Once told, the next refusal is one of its own.
  EXPECT_TRUE(pending.hold({.controls = 1}));
  pending.tell();
  EXPECT_EQ(messages.size(), 2u);
}

// A press settles the input before anything of its own: whatever that tells comes first.
TEST_F(WaitingRefusal, EveryPressSettlesTheInputBeforeItsOwnWork) {
  ui::HeadlessForm form;
  std::string collected_at_settling;
  form.on_settle = [&] {
    collected_at_settling = Settings.script_name;
    platform::message_box("told");
  };
  form.set_text("txt_script", "other");
  EXPECT_FALSE(ui::cmd_go_click(form, 0));                         // no Nifterm folder
  EXPECT_EQ(collected_at_settling, SettingsRecord{}.script_name);  // nothing collected yet
  EXPECT_EQ(Settings.script_name, "other");
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages.front(), "told");
  EXPECT_EQ(messages.back(), sj(u8"スクリプトは作成されませんでした"));
  EXPECT_EQ(form.settled, 1);
  for (int index : {1, 2}) ui::cmd_go_click(form, index);
  EXPECT_EQ(form.settled, 3);
  messages.clear();
  ui::cmd_nifterm_click(form);
  EXPECT_EQ(form.settled, 4);
  EXPECT_EQ(messages, std::vector<std::string>{"told"});
  EXPECT_EQ(form.file_requests.size(), 1u);
}

}  // namespace
