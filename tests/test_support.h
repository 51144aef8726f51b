#pragma once

// A fresh program directory per test, and a recorder for what the user would have been shown.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/message.h"
#include "platform/platform.h"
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
