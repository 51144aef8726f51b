// How a failed call is told: the Japanese words for each reason the system's codes map onto
// (posix/errors.cpp, win32/errors.cpp), with the system's own words after them.

#include "platform/errors.h"
#include "platform/os.h"
#include "platform/text.h"

namespace platform {

namespace {

const char8_t* reason_words(os::Reason reason, Access access) {
  using R = os::Reason;
  const bool read = access == Access::read;
  switch (reason) {
    case R::disk_full:
      return u8"ディスクの空き容量が足りません";
    case R::access_denied:
      return read ? u8"読み込む権限がありません" : u8"アクセスする権限がありません";
    case R::denied_or_in_use:
      // A read that another program blocks is told as a sharing violation instead.
      return read ? u8"読み込む権限がありません"
                  : u8"書き込む権限がないか、ほかのプログラムがファイルを使用中です";
    case R::in_use:
      return u8"ほかのプログラムがファイルを使用中です";
    case R::read_only_file:
      return u8"読み取り専用のファイルです";
    case R::read_only_place:
      return u8"読み取り専用の場所です";
    case R::folder_missing:
      return u8"フォルダが見つかりません";
    case R::io:
      return u8"ディスクの読み書きに失敗しました";
    case R::bad_characters:
      return u8"パスに使えない文字が含まれています";
    case R::bad_name:
      return u8"ファイル名またはパスが正しくありません";
    case R::name_too_long:
      return u8"ファイル名またはパスが長すぎます";
    case R::is_directory:
      return read ? u8"ファイルではなくフォルダです" : u8"同じ名前のフォルダがあります";
    case R::other_file:
      return u8"別のファイルの短い名前（8.3 形式）と同じ名前です";
    case R::not_regular:
      return u8"通常のファイルではありません（装置やパイプなど）";
    case R::too_large:
      return u8"ファイルが大きすぎます";
    case R::mount_point:
      return u8"別の場所がマウントされているため、置き換えられません";
    case R::foreign_link:
      return u8"ほかのユーザーが作ったリンクです。リンク先には書き込みません";
    case R::dangling_link:
      return u8"リンク先のファイルがありません";
    case R::link_to_folder:
      return u8"リンク先がフォルダです";
    case R::link_loop:
      return u8"リンクが多すぎるか、循環しています";
    case R::unknown:
      break;
  }
  return u8"システムエラーが発生しました";
}

std::string with_system_words(const char8_t* reason, int error_code) {
  std::string text = jp(reason);
  // A code that the system has no words for is told in the program's words alone: a bare
  // number helps nobody.
  if (const std::string words = os::system_words(error_code); !words.empty()) {
    text += " (" + words + ")";
  }
  return text;
}

}  // namespace

std::string describe_error(int error_code, Access access) {
  return with_system_words(reason_words(os::reason_of(error_code), access), error_code);
}

std::string describe_system_error(int error_code) {
  return with_system_words(reason_words(os::Reason::unknown, Access::write), error_code);
}

std::string file_failure_text(std::string_view what, const std::string& path,
                              std::string_view failed, int error_code, Access access) {
  std::string text(what);
  text += jp(u8"「");
  text += path;
  text += jp(u8"」");
  text += failed;
  text += jp(u8"\n理由: ");
  text += describe_error(error_code, access);
  return text;
}

}  // namespace platform
