#pragma once

// A fresh program directory per test, and a recorder for what the user would have been shown.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/lookup.h"
#include "platform/message.h"
#include "platform/text.h"
#include "settings/settings.h"

namespace test {

inline constexpr bool kWindows = platform::kDirSeparator == '\\';

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// UTF-8 source text as CP932 bytes.
inline std::string sj(const char8_t* utf8) { return platform::jp(utf8); }

// UTF-8 text as UTF-16 code units, and those as the bytes of a file in either byte order.
inline std::u16string utf16(std::string_view utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t code = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += static_cast<std::size_t>(n);
  }
  return out;
}

inline std::string utf16_bytes(std::u16string_view units, bool little) {
  std::string out;
  for (char16_t u : units) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    out += little ? low : high;
    out += little ? high : low;
  }
  return out;
}

// The Japanese words the user reads for a reason, as each system's program words them.
// A read is told in a read's words: a folder is no file, a missing right is one to read.
inline std::string reason_words(int platform::ErrorCodes::*code,
                                platform::Access access = platform::Access::write) {
  using E = platform::ErrorCodes;
  const bool read = access == platform::Access::read;
  const char8_t* words = u8"システムエラーが発生しました";
  if (code == &E::disk_full) words = u8"ディスクの空き容量が足りません";
  if (code == &E::io) words = u8"ディスクの読み書きに失敗しました";
  if (code == &E::access_denied) {
    words = read ? u8"読み込む権限がありません"
            : kWindows ? u8"書き込む権限がないか、ほかのプログラムがファイルを使用中です"
                       : u8"アクセスする権限がありません";
  }
  if (code == &E::read_only_file) words = u8"読み取り専用のファイルです";
  if (code == &E::in_use) words = u8"ほかのプログラムがファイルを使用中です";
  if (code == &E::is_directory) {
    words = read ? u8"ファイルではなくフォルダです" : u8"同じ名前のフォルダがあります";
  }
  if (code == &E::name_too_long) words = u8"ファイル名またはパスが長すぎます";
  if (code == &E::not_regular) words = u8"通常のファイルではありません（装置やパイプなど）";
  // The system's own words follow in brackets where it has some (Wine lacks some of Windows').
  return sj(u8"理由: ") + sj(words);
}

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    for (;;) {
      path_ = std::filesystem::temp_directory_path() / ("vsm-test-" + std::to_string(rd()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // The directory in the program's own form: CP932 with a trailing separator.
  std::string dir() const {
    return platform::utf8_to_cp932(path_.string()).value() + platform::kDirSeparator;
  }

 private:
  std::filesystem::path path_;
};

// Resets the shared state to the window's initial values and records every message.
class CoreFixture {
 public:
  CoreFixture() {
    Settings = SettingsRecord{};
    set_app_dir(home.dir());
    platform::set_message_handler([this](const std::string& t) { messages.push_back(t); });
  }
  ~CoreFixture() { platform::set_message_handler(nullptr); }
  TempDir home;
  std::vector<std::string> messages;
};

// As CoreFixture, with a Nifterm directory in the program directory that nifterm_dir names.
class NiftermFixture : public CoreFixture {
 public:
  NiftermFixture() : nifterm(home.path() / "nifterm") {
    std::filesystem::create_directory(nifterm);
    write_file(nifterm / "nifterm.exe", "");
    Settings.nifterm_dir = home.dir() + "nifterm" + platform::kDirSeparator;
  }
  std::filesystem::path ini() const { return home.path() / "TALVENKO.INI"; }
  std::filesystem::path script() const { return nifterm / "osterlin.lsc"; }
  const std::filesystem::path nifterm;
};

}  // namespace test
