// How a failed call is told: the Japanese reason, a read's words for a read, the system's own
// words where it has some, converted from the user's locale.

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/text.h"
#include "test_support.h"

namespace {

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

}  // namespace
