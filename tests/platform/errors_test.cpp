// How a failed call is told: the Japanese reason, a read's words for a read, the system's own
// words where it has some, converted from the user's locale.

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/errors.h"
#include "platform/text.h"
#include "test_support.h"

namespace {

#ifndef _WIN32
// The C library's words for an errno as its own multibyte functions read them in the locale
// that is set: another way to them than the program's.
std::string locale_words(int errno_code) {
  const char* words = std::strerror(errno_code);
  std::mbstate_t state{};
  std::wstring wide(std::strlen(words), L'\0');
  const std::size_t n = std::mbsrtowcs(wide.data(), &words, wide.size(), &state);
  EXPECT_NE(n, static_cast<std::size_t>(-1)) << "the words are no text of the locale";
  wide.resize(n == static_cast<std::size_t>(-1) ? 0 : n);
  std::u16string units;
  for (const wchar_t c : wide) units += static_cast<char16_t>(c);  // UTF-32 here; Japanese is BMP
  return platform::utf16_to_cp932_shown(units);
}
#endif

TEST(DescribeError, NamesTheReasonInJapaneseAndInTheSystemsWords) {
  using E = platform::ErrorCodes;
  using platform::Access;
  struct Case {
    int E::*code;
    Access access;
    const char8_t* japanese;
    // The errno whose words in the C library follow in brackets, 0 where none follow; on
    // Windows only whether some follow counts.
    int words;
  } const cases[] = {
      {&E::disk_full, Access::write, u8"ディスクの空き容量が足りません", ENOSPC},
      // The program's own codes for what the system words as a refused write or a name taken.
      {&E::read_only_file, Access::write, u8"読み取り専用のファイルです", EACCES},
      {&E::other_file, Access::write, u8"別のファイルの短い名前（8.3 形式）と同じ名前です", EEXIST},
      {&E::is_directory, Access::write, u8"同じ名前のフォルダがあります", EISDIR},
      // A read is told as a read: no advice about writing, no folder "beside" the file.
      {&E::is_directory, Access::read, u8"ファイルではなくフォルダです", EISDIR},
      {&E::access_denied, Access::read, u8"読み込む権限がありません", EACCES},
      // The program's own codes have no words of the system's: no bare number follows.
      {&E::not_regular, Access::read, u8"通常のファイルではありません（装置やパイプなど）", 0},
      {&E::too_large, Access::read, u8"ファイルが大きすぎます", 0},
  };
  for (const Case& c : cases) {
    const std::string text = platform::describe_error(platform::kErrors.*c.code, c.access);
    SCOPED_TRACE(platform::cp932_to_utf8_shown(text));
    const std::string japanese = test::sj(c.japanese);
#ifndef _WIN32
    EXPECT_EQ(text, c.words == 0 ? japanese : japanese + " (" + locale_words(c.words) + ")");
#else
    // Wine has no words for some codes that Windows explains; windows_tests holds those.
    if (c.words != 0 && text.size() > japanese.size()) {
      EXPECT_EQ(text.rfind(japanese + " (", 0), 0u);
      EXPECT_GT(text.size(), japanese.size() + 3);
      EXPECT_EQ(text.back(), ')');
    } else {
      EXPECT_EQ(text, japanese);
    }
#endif
  }
}

// A call that is no file's (a window the system could not make) is told in general words: no
// advice about rights or disks, the system's own words kept.
TEST(DescribeError, ACallThatIsNoFilesIsToldInGeneralWords) {
  for (const int code : {platform::kErrors.access_denied, platform::kErrors.disk_full}) {
    const std::string file_text = platform::describe_error(code);
    const std::string text = platform::describe_system_error(code);
    SCOPED_TRACE(platform::cp932_to_utf8_shown(file_text) + " / " +
                 platform::cp932_to_utf8_shown(text));
    const std::size_t words = file_text.find(" (");
    ASSERT_NE(words, std::string::npos);
    EXPECT_EQ(text, test::sj(u8"システムエラーが発生しました") + file_text.substr(words));
  }
}

#ifndef _WIN32
// The C library speaks the user's locale in that locale's encoding: on a Japanese desktop its
// words are Japanese, in UTF-8 or in EUC-JP, shown like every other text once converted.
TEST(DescribeError, TheSystemsWordsInAJapaneseLocaleAreShownAsThemselves) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"ja_JP.UTF-8", "ja_JP.eucJP"}) {
    SCOPED_TRACE(locale);
    if (std::setlocale(LC_ALL, locale) == nullptr) {
      ADD_FAILURE() << "the locale is missing: bash tools/install-deps.sh test makes it";
      continue;
    }
    const std::string words = locale_words(EACCES);
    const std::string text = platform::describe_error(platform::kErrors.access_denied);
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_NE(words, "Permission denied") << "no Japanese texts of the C library (libc-l10n)";
    EXPECT_EQ(text, test::sj(u8"アクセスする権限がありません") + " (" + words + ")")
        << platform::cp932_to_utf8_shown(text);
  }
}
#endif

}  // namespace
