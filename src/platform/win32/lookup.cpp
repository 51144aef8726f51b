// Where the program's files are, on Windows: paths are CP932 in the program and become UTF-16 at
// every call into the system, so no path ever goes through the narrow (ANSI) API, whose code
// page need not be 932 on the user's machine.

// windows.h comes first: the other system headers build on it.
#include <windows.h>

#include <string>

#include "platform/lookup.h"
#include "platform/os.h"
#include "platform/text.h"
#include "platform/win32/paths.h"
#include "platform/win32/wide.h"

namespace platform {

using os::attributes;
using os::dos_form;
using os::from_wide;
using os::is_regular;
using os::is_separator;
using os::kCp932;
using os::path_from;
using os::to_cp932_lossy;
using os::to_wide;
using os::wide_path;
using os::detail::long_form;

std::optional<std::string> executable_dir(std::string* shown) {
  auto module = path_from(
      [](wchar_t* buffer, DWORD size) { return ::GetModuleFileNameW(nullptr, buffer, size); });
  if (!module) return ".";
  // A program started through a "\\?\" path is told its name in that form.
  std::wstring path = dos_form(std::move(*module));
  std::size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return ".";
  // A drive's root keeps its backslash: "X:\" and not "X:", which would mean X's current dir.
  if (cut == 2 && path[1] == L':') ++cut;
  path.resize(cut);
  if (auto dir = from_wide(kCp932, path)) return *dir;
  // A name CP932 cannot hold may still have a short 8.3 alias that it can.
  const std::wstring asked = long_form(path);
  if (auto alias = path_from([&](wchar_t* buffer, DWORD size) {
        return ::GetShortPathNameW(asked.c_str(), buffer, size);
      })) {
    if (auto dir = from_wide(kCp932, dos_form(std::move(*alias)))) return *dir;
  }
  if (shown != nullptr) *shown = to_cp932_lossy(path);
  return std::nullopt;
}

bool file_exists(const std::string& path) {
  auto w = wide_path(path);
  return w && !w->empty() && is_regular(*w);
}

bool file_exists_any_case(const std::string& dir, const std::string& name) {
  if (file_exists(dir + name)) return true;
  // Windows compares names without regard to case, except in folders marked case-sensitive.
  auto wide_dir = to_wide(kCp932, dir);
  auto wide_name = to_wide(kCp932, name);
  if (!wide_dir || !wide_name || wide_name->empty()) return false;
  std::wstring folder = *wide_dir;
  if (!folder.empty() && !is_separator(folder.back()) && folder.back() != L':') folder += L'\\';
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW(long_form(folder + L'*').c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool result = false;
  do {
    if (!ascii_iequal<wchar_t>(found.cFileName, *wide_name)) continue;
    if (is_regular(long_form(folder + found.cFileName))) {
      result = true;
      break;
    }
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  return result;
}

namespace os {

void for_each_name(const std::string& dir, const std::function<void(std::string_view)>& each) {
  auto pattern = wide_path(dir + "*");
  if (!pattern) return;
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW(pattern->c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string name;
    for (const wchar_t* c = found.cFileName; *c != L'\0'; ++c) {
      if (*c <= 0 || *c >= 0x7F) {
        name.clear();
        break;
      }
      name += static_cast<char>(*c);
    }
    if (!name.empty()) each(name);
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
}

}  // namespace os

}  // namespace platform
