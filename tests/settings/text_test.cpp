/*
 * Holds the settings' text functions to exact results: number reading and writing, trimming and
 * upper-casing, and the splitting and joining of paths. Japanese text passes through test::sj
 * first, because these functions work on CP932 bytes, where a character's second byte can equal an
 * ASCII letter or the backslash. Number reading and writing are compared with std::from_chars and
 * std::to_chars on chosen edge values and on random ones from fixed seeds, so a failure repeats on
 * the next run. The Paths tests at the end differ from the rest in that they change the shared
 * app_dir and ini_path.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "settings/text.h"
#include "test_support.h"

namespace {

TEST(Text, StrHasABlankForNonNegativeNumbers) {
  EXPECT_EQ(Str(0), " 0");
  EXPECT_EQ(Str(3), " 3");
  EXPECT_EQ(Str(32767), " 32767");
  EXPECT_EQ(Str(-2), "-2");
  EXPECT_EQ(Str(-32768), "-32768");
}

TEST(Text, TrimRemovesOnlyOuterBlanks) {
  EXPECT_EQ(Trim("  ab  "), "ab");
  EXPECT_EQ(Trim("a b"), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
  // A tab is no blank to Trim, though Val below does skip one.
  EXPECT_EQ(Trim("\tx\t"), "\tx\t");
  EXPECT_EQ(Trim(test::sj(u8"　x　")), test::sj(u8"　x　"));  // the full-width blank stays
}

TEST(Text, UpperCaseLeavesTwoByteCharactersAlone) {
  EXPECT_EQ(UpperCase("ab1z"), "AB1Z");
  // The second byte of ａ (82 81) and of ソ (83 5C) must not be touched.
  EXPECT_EQ(UpperCase(test::sj(u8"aソa")), test::sj(u8"AソA"));
  // 83 is a lead byte, so the "a" (61) after it is the second half of one character and keeps its
  // value. The literal is split because "\x83a" would be read as a single, longer hex escape.
  EXPECT_EQ(UpperCase("\x83"
                      "a"),
            "\x83"
            "a");
}

TEST(Text, ValReadsTheLeadingNumber) {
  // Blanks are skipped even inside a number, so "1 2 3" is 123. Reading stops at the first
  // character that cannot continue it: "12e" has no exponent digits and stays 12, "0x10" stops at
  // the x and gives 0. Text without a number gives 0, not an error.
  struct Case {
    const char* text;
    double value;
  } const cases[] = {
      {"12abc", 12},  {" 7", 7},       {"abc", 0},     {"", 0},       {"2.5", 2.5},
      {"-3", -3},     {"  -  4", -4},  {"1 2 3", 123}, {".5", 0.5},   {"5.", 5},
      {"1e3", 1000},  {"1E+2x", 100},  {"12e", 12},    {"7e-1", 0.7}, {"+8", 8},
      {"--1", 0},     {"-", 0},        {".", 0},       {"0x10", 0},   {"\t9", 9},
      {"1.5.5", 1.5}, {"3 .25", 3.25},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << '"' << c.text << '"';
}

TEST(Text, ValRoundsToTheNearestDoubleAsTheLibraryReaderDoes) {
  // The library's reader is the reference wherever it gives a number.
  const auto reference = [](const std::string& text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The reference must consume the whole text without a range error; otherwise Val would be
    // compared with a meaningless value. from_chars takes no leading blank or plus sign, so the
    // texts below have none.
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    return value;
  };
  // 9007199254740993 is 2^53 + 1, midway between ...992 and ...994, and goes down to the even
  // ...992; ...995 goes up to ...996. With a 1 after 840 zeros the first is no longer a tie and
  // must give ...994, so dropped digits still count.
  std::vector<std::string> texts = {
      "9007199254740993",  // halfway between two doubles: the even one
      "9007199254740995",
      std::string("9007199254740993.")
          .append(840, '0')
          .append("1"),  // past the digits kept, just above
      std::string("0.").append(300, '0').append("4940656458412465441765687928682213723651"),
      "2.4703282292062328e-324",  // just above half the least subnormal
      "2.2250738585072011e-308",
      "1.7976931348623157e308",
      "1.7976931348623158e308",
      std::string(308, '9'),
      "123456789012345678901234567890e-40",
  };
  std::mt19937_64 bits(20270103);
  for (int n = 0; n < 3000; ++n) {
    // Halfway between two neighbours, exact in few digits: (2m + 1) × 2^(k - 1).
    const std::uint64_t m = (bits() >> 11) | (std::uint64_t{1} << 52);
    const int k = static_cast<int>(bits() % 14) - 4;
    if (k >= 1) {
      // k is at most 9, so the shift is at most 8; 2m + 1 is below 2^54 and the result below 2^62,
      // which fits in 64 bits.
      texts.push_back(std::to_string((2 * m + 1) << (k - 1)));
    } else {
      std::uint64_t five = 1;
      for (int i = 0; i < 1 - k; ++i) five *= 5;
      texts.push_back(
          std::to_string((2 * m + 1) * five).append("e-").append(std::to_string(1 - k)));
    }
    // Any digits, point and exponent within the range.
    std::string text;
    const int length = 1 + static_cast<int>(bits() % 25);
    for (int i = 0; i < length; ++i) text += static_cast<char>('0' + bits() % 10);
    // The point may land before the first digit or after the last.
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(bits() % (text.size() + 1)), '.');
    text += 'e';
    // Taking the length off the exponent bounds the value from above: 25 digits before the point
    // get at most e274, which stays below 1e299.
    text += std::to_string(static_cast<int>(bits() % 600) - 300 - length);
    texts.push_back(text);
  }
  for (const std::string& text : texts) EXPECT_EQ(Val(text), reference(text)) << text;
}

TEST(Text, ValGivesZeroBelowTheRangeAndAnInfinityAbove) {
  // from_chars gives no value out of range, so the results are written out here. The twenty-digit
  // exponents exceed a 64-bit integer and must still count as huge rather than wrap round.
  struct Case {
    std::string text;
    double value;
  } const cases[] = {
      {"1e-999", 0.0},
      {std::string("0.").append(400, '0').append("1"), 0.0},  // no exponent, yet too small
      {"2.4703282292062327e-324", 0.0},                       // just below half the least subnormal
      {"-1e-400", -0.0},
      {"1e99999999999999999999", HUGE_VAL},
      {std::string("1").append(400, '0').append("e-10"),
       HUGE_VAL},  // a negative exponent, yet too large
      {"1.7976931348623159e308", HUGE_VAL},
      {"1e-99999999999999999999", 0.0},
  };
  for (const Case& c : cases) {
    const double value = Val(c.text);
    EXPECT_EQ(value, c.value) << c.text;
    // 0.0 and -0.0 compare equal, so only the sign bit shows that "-1e-400" kept its minus.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
  }
  EXPECT_TRUE(std::isinf(Val(std::string(400, '9'))));
}

TEST(Text, ValInt16RoundsHalfToEvenWithinRange) {
  // The range applies after rounding. 32767.5 is a tie that goes to the even 32768 and so has no
  // value, while -32768.5 goes to the even -32768 and fits. Text that is no number gives 0, not an
  // empty result.
  struct Case {
    const char* text;
    std::optional<std::int16_t> value;
  } const cases[] = {
      {"2.5", 2},       {"3.5", 4},       {"-2.5", -2},       {"0.5", 0},      {"1.5", 2},
      {"2.51", 3},      {"32767", 32767}, {"32767.4", 32767}, {"32767.5", {}}, {"-32768.5", -32768},
      {"-32768.6", {}}, {"40000", {}},    {"1e300", {}},      {"x", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ValInt16(c.text), c.value) << '"' << c.text << '"';
}

TEST(Text, NumberTextReadsBackAsTheSameNumber) {
  for (double x : {0.0, 1.0, -1.0, 1.5, 0.1, 1e300, -2.5e-7, 12345.678}) {
    EXPECT_EQ(Val(number_text(x)), x) << number_text(x);
  }
  // Unlike Str, number_text puts no blank before a non-negative number.
  EXPECT_EQ(number_text(0), "0");
  EXPECT_EQ(number_text(1), "1");
}

TEST(Text, NumberTextIsTheShortestFormTheLibraryGives) {
  // The library's own shortest formatting is the reference: fixed or scientific, whichever is
  // shorter, fixed on a tie.
  const auto reference = [](double x) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, ec == std::errc() ? end : buf);
  };
  // The values straddle the switch between forms: 0.001 and 1e-03 are equally long, so fixed wins,
  // while 0.0001 loses to 1e-04 and 100000 to 1e+05.
  std::vector<double> values = {0.5,
                                1.5,
                                -2,
                                2.5,
                                0.1,
                                0.0001,
                                0.001,
                                1e5,
                                123456,
                                1e15,
                                1e16,
                                1e21,
                                1e22,
                                1e-5,
                                5e-324,
                                2.2250738585072014e-308,
                                1.7976931348623157e308,
                                -0.0,
                                1.0 / 3,
                                100,
                                1e-7,
                                9007199254740993.0};
  std::mt19937_64 bits(20261220);
  while (values.size() < 20000) {
    const std::uint64_t b = bits();
    double x = 0;
    // Random bit patterns reach every size of exponent and both signs; infinities and NaNs are
    // dropped, so the loop runs until enough finite values are found.
    std::memcpy(&x, &b, sizeof x);
    if (std::isfinite(x)) values.push_back(x);
  }
  for (double x : values) EXPECT_EQ(number_text(x), reference(x)) << reference(x);
}

TEST(Text, LastSeparatorCountsWholeCharacters) {
  // ソ is 83 5C and 表 is 95 5C: their second byte is the backslash's code.
  const std::string so = test::sj(u8"C:\\ソ\\nifterm.exe");
  EXPECT_EQ(directory_part(so, '\\'), test::sj(u8"C:\\ソ\\"));
  EXPECT_EQ(directory_part(test::sj(u8"C:\\NIFTERM\\表"), '\\'), "C:\\NIFTERM\\");
  EXPECT_EQ(directory_part(test::sj(u8"C:\\ソ表"), '\\'), "C:\\");
  EXPECT_EQ(directory_part("A:\\nifterm.exe", '\\'), "A:\\");
  EXPECT_EQ(directory_part("nifterm.exe", '\\'), "");
  EXPECT_EQ(directory_part("", '\\'), "");
  // The outer blank before the drive is gone from the result.
  EXPECT_EQ(directory_part(" C:\\x\\ y", '\\'), "C:\\x\\");
  EXPECT_EQ(directory_part("/home/a/nifterm.exe", '/'), "/home/a/");
  // The only 5C byte here is the second half of 表, so no separator is found.
  EXPECT_EQ(last_separator(test::sj(u8"表"), '\\'), std::string::npos);
}

TEST(Text, FolderPrefixEndsAFolderWithOneSeparator) {
  // The separator is an argument, so the rules of both systems are tested on either one.
  const struct {
    const char8_t* dir;
    char separator;
    const char8_t* prefix;
  } cases[] = {
      {u8"C:\\t\\nif", '\\', u8"C:\\t\\nif\\"},
      {u8"C:\\t\\nif\\", '\\', u8"C:\\t\\nif\\"},
      {u8"C:/t/nif/", '\\', u8"C:/t/nif/"},  // Windows takes '/' as well
      {u8"C:/t/nif", '\\', u8"C:/t/nif\\"},
      {u8"C:\\ソ", '\\', u8"C:\\ソ\\"},  // ソ ends in the backslash's byte
      {u8"C:\\", '\\', u8"C:\\"},
      {u8"C:", '\\', u8"C:"},  // the drive's current folder, not its root
      {u8"", '\\', u8""},
      {u8"/x/nif", '/', u8"/x/nif/"},
      {u8"/x/nif/", '/', u8"/x/nif/"},
      {u8"/x/nif\\", '/', u8"/x/nif\\/"},  // a backslash is a name's character on POSIX
      {u8"/", '/', u8"/"},
      {u8"", '/', u8""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(folder_prefix(test::sj(c.dir), c.separator), test::sj(c.prefix))
        << reinterpret_cast<const char*>(c.dir);
  }
}

TEST(Paths, AppDirGetsExactlyOneSeparator) {
  const char sep = platform::kDirSeparator;
  const std::string root = sep == '\\' ? "C:\\" : "/";
  set_app_dir(root);
  EXPECT_EQ(app_dir, root);
  EXPECT_EQ(ini_path, root + "TALVENKO.INI");
  set_app_dir("dir");
  EXPECT_EQ(app_dir, std::string("dir") + sep);
  EXPECT_EQ(ini_path, std::string("dir") + sep + "TALVENKO.INI");
  // A last character whose second byte looks like the separator still gets one.
  const std::string so = test::sj(u8"ソ");
  set_app_dir(so);
  EXPECT_EQ(app_dir, so + sep);
}

TEST(Paths, InitPathsUsesTheExecutablesDirectory) {
  init_paths();
  // back() on an empty string is undefined, so the test has to stop here if no directory was
  // found.
  ASSERT_FALSE(app_dir.empty());
  EXPECT_EQ(app_dir.back(), platform::kDirSeparator);
  // This ties the test to its executable's name: a renamed test program fails here.
  EXPECT_TRUE(platform::file_exists(app_dir + "core_tests") ||
              platform::file_exists(app_dir + "core_tests.exe"));
  EXPECT_EQ(ini_path, app_dir + "TALVENKO.INI");
}

}  // namespace
