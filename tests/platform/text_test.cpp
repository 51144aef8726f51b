// The conversions between CP932 and the systems' forms: exact both ways or nothing, the JIS-based
// forms, and the shown forms.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "test_support.h"

namespace {

using test::sj;

TEST(HexText, WhatPrintfGives) {
  struct Case {
    std::uint64_t value;
    int width;
  } const cases[] = {{0, 0},
                     {0, 4},
                     {0x5, 2},
                     {0xAB, 2},
                     {0x1F600, 5},
                     {0x1F600, 4},
                     {0xFFFF, 4},
                     {0xDEADBEEF, 8},
                     {0x12, 8},
                     {0xFFFFFFFFFFFFFFFF, 16},
                     {0xABCDEF0123456789, 16},
                     {0x123, 1}};
  for (const Case& c : cases) {
    for (const bool capitals : {false, true}) {
      char expected[32];
      std::snprintf(expected, sizeof expected, capitals ? "%0*llX" : "%0*llx", c.width,
                    static_cast<unsigned long long>(c.value));
      EXPECT_EQ(platform::hex_text(c.value, c.width, capitals), expected)
          << c.value << " width " << c.width;
    }
  }
}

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

TEST(Cp932, ConvertsBothWaysAndRefusesWhatItCannotHold) {
  EXPECT_EQ(platform::utf8_to_cp932("■＞　（）"),
            std::string("\x81\xA1\x81\x84\x81\x40\x81\x69\x81\x6A"));
  EXPECT_EQ(platform::cp932_to_utf8("\x83\x5C\x95\x5C"), std::string("ソ表"));
  EXPECT_EQ(platform::utf8_to_cp932("\\"), "\\");  // the backslash stays a backslash
  EXPECT_FALSE(platform::utf8_to_cp932("한"));
  EXPECT_FALSE(platform::cp932_to_utf8("\x81"));
  EXPECT_FALSE(platform::utf8_to_cp932("\xFF"));
}

}  // namespace
