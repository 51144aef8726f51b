// What the text boxes take, written once for both faces: CP932 and UTF-16 and the JIS-based
// forms.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "settings/settings.h"
#include "test_support.h"

namespace {

using test::sj;

// ---- CP932 and UTF-16 ---------------------------------------------------------------------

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

// What the exact conversion takes, CP932 gives back as it was: no code of the plane turns into
// another, on any system.
TEST(Utf16Conversion, EveryCodeThatConvertsComesBackAsItself) {
  std::vector<char16_t> changed;
  for (char32_t code = 1; code < 0x10000; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    const std::u16string one(1, static_cast<char16_t>(code));
    const auto bytes = platform::utf16_to_cp932(one);
    if (bytes && platform::cp932_to_utf16(*bytes) != one) changed.push_back(one[0]);
  }
  EXPECT_TRUE(changed.empty()) << changed.size() << " codes, the first U+" << std::hex
                               << static_cast<int>(changed.empty() ? 0 : changed[0]);
}

// The yen sign and the overline are no JIS forms of CP932's characters: CP932's 5C and 7E are
// the backslash and the tilde, and a script name must not gain a separator.
TEST(Utf16Conversion, TheYenSignAndTheOverlineAreNoCp932Characters) {
  for (const char8_t* utf8 : {u8"\u00A5", u8"\u203E"}) {
    const std::string text(reinterpret_cast<const char*>(utf8));
    EXPECT_EQ(platform::utf8_to_cp932(text), std::nullopt);
    EXPECT_EQ(platform::written_utf8_to_cp932(text), std::nullopt);
  }
}

TEST(Utf16Conversion, ExactBothWaysOrNothing) {
  const std::string bytes = "AB " + sj(u8"表ソ") + "\xB1\xB2";  // half-width ｱｲ
  const std::u16string text = u"AB \u8868\u30BD\uFF71\uFF72";
  EXPECT_EQ(platform::cp932_to_utf16(bytes), text);
  EXPECT_EQ(platform::utf16_to_cp932(text), bytes);
  EXPECT_EQ(platform::cp932_to_utf16(""), u"");
  EXPECT_EQ(platform::utf16_to_cp932(u""), "");
  EXPECT_EQ(platform::cp932_to_utf16("A\x81"), std::nullopt);
  EXPECT_EQ(platform::utf16_to_cp932(u"a\u20ACb"), std::nullopt);                // €
  EXPECT_EQ(platform::utf16_to_cp932(u"\U0001F600"), std::nullopt);              // beyond the plane
  EXPECT_EQ(platform::utf16_to_cp932(std::u16string(1, 0xD800)), std::nullopt);  // half a pair
}

struct ShownCase {
  const char* name;
  std::string cp932;
  std::u16string shown;
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class ShownFromCp932 : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownFromCp932, BytesOfNoCharacterShowAsTheReplacementCharacter) {
  EXPECT_EQ(platform::cp932_to_utf16_shown(GetParam().cp932), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShownFromCp932,
    ::testing::Values(ShownCase{"Good", "a\x95\x5C", u"a\u8868"},
                      ShownCase{"LeadByteAtTheEnd", "ab\x81", u"ab\uFFFD"},
                      // A lead byte takes the byte after it along, as CP932 would.
                      ShownCase{"LeadByteBeforeABlank", "\x81 x", u"\uFFFDx"},
                      ShownCase{"OnlyTheBrokenLine", "good\nA\x81\nline\n",
                                u"good\nA\uFFFD\nline\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf16Conversion, ShownInCp932WithAQuestionMarkForEachCharacterItCannotHold) {
  EXPECT_EQ(platform::utf16_to_cp932_shown(u"a\u20ACb"), "a?b");
  EXPECT_EQ(platform::utf16_to_cp932_shown(u"\U0001F600x"), "?x");  // one character, one mark
  EXPECT_EQ(platform::utf16_to_cp932_shown(std::u16string{0xDC00, u'y'}), "?y");
  EXPECT_EQ(platform::utf16_to_cp932_shown(u"\u8868"), "\x95\x5C");
}

class WrittenElsewhere : public ::testing::Test, public test::CoreFixture {};

// A settings file saved as UTF-8 by an editor is read as if typed: the JIS forms as CP932's
// characters, and a character CP932 cannot hold exactly leaves its field as it was.
TEST_F(WrittenElsewhere, ASettingsFileInUtf8TakesTheJisFormsAsTyped) {
  const std::filesystem::path ini = home.path() / "TALVENKO.INI";
  test::write_file(ini,
                   "\xEF\xBB\xBFSCRIPTNAME = a\xE3\x80\x9C"
                   "b\r\n");  // a〜b
  load_settings();
  EXPECT_EQ(Settings.script_name,
            "a\x81\x60"
            "b");
  Settings = SettingsRecord{};
  test::write_file(ini,
                   "\xEF\xBB\xBFSCRIPTNAME = a\xC2\xA5"
                   "b\r\n");  // a¥b
  load_settings();
  EXPECT_EQ(Settings.script_name, SettingsRecord{}.script_name);
}

}  // namespace
