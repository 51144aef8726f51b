// The system's form of the program's CP932 paths on Windows: UTF-16, in the long form where a
// path needs it, and the other forms that some calls want.

// windows.h comes first: the other system headers build on it.
#include <windows.h>

#include <string>

#include "platform/os.h"
#include "platform/win32/paths.h"
#include "platform/win32/wide.h"

namespace platform::os {

namespace {

// "\\?\" and "\\.\": paths that the system takes as they are, without the 260-character limit.
bool is_verbatim(std::wstring_view w) {
  return w.size() >= 4 && is_separator(w[0]) && is_separator(w[1]) &&
         (w[2] == L'?' || w[2] == L'.') && is_separator(w[3]);
}

bool is_absolute(std::wstring_view w) {
  return (w.size() >= 3 && w[1] == L':' && is_separator(w[2])) ||
         (w.size() >= 2 && is_separator(w[0]) && is_separator(w[1]));
}

// Without the long-path switch of Windows 10 and later a path is limited to MAX_PATH characters,
// a folder's to MAX_PATH - 12 (room for an 8.3 name); beyond that the "\\?\" form, which takes
// the path as it is and so must be given it normalised, works on every version.
constexpr std::size_t kLongPath = MAX_PATH - 12;

}  // namespace

// Wine's file system is a Unix one underneath, with its limits and without access lists.
bool under_wine() {
  static const bool wine =
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The whole path as the system would resolve it ('/' made '\\', "." and ".." gone, trailing dots
// and spaces cut), or nothing.
std::optional<std::wstring> full_path(const std::wstring& w) {
  return path_from([&](wchar_t* buffer, DWORD size) {
    return ::GetFullPathNameW(w.c_str(), size, buffer, nullptr);
  });
}

std::wstring detail::long_form(std::wstring w) {
  if (w.empty() || is_verbatim(w) || (w.size() < kLongPath && is_absolute(w))) return w;
  auto full = full_path(w);
  if (!full || full->size() < kLongPath || is_verbatim(*full)) return w;
  if (is_separator((*full)[0]) && is_separator((*full)[1])) {
    return L"\\\\?\\UNC\\" + full->substr(2);  // from \\server\share\...
  }
  return L"\\\\?\\" + *full;
}

// The UTF-16 form of a CP932 path, in its long form where it needs one; sets
// ERROR_NO_UNICODE_TRANSLATION when it is no CP932 text.
std::optional<std::wstring> wide_path(const std::string& cp932_path) {
  auto w = to_wide(kCp932, cp932_path);
  if (!w) {
    ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return std::nullopt;
  }
  return detail::long_form(std::move(*w));
}

// The DOS form of a path that may be in the long form: C:\... or \\server\share\...
std::wstring dos_form(std::wstring w) {
  if (w.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + w.substr(8);
  if (w.starts_with(L"\\\\?\\") && w.size() >= 6 && w[5] == L':') return w.substr(4);
  return w;
}

// The NT form that a rename by handle wants for its new name, \??\C:\... or \??\UNC\server\...:
// Wine takes a DOS path there too, Windows only this or a name relative to a handle.
std::optional<std::wstring> nt_form(const std::wstring& w) {
  if (w.starts_with(L"\\\\?\\")) return L"\\??\\" + w.substr(4);
  auto full = full_path(w);
  if (!full) return std::nullopt;
  if (full->starts_with(L"\\\\.\\")) return L"\\??\\" + full->substr(4);
  if (is_separator((*full)[0]) && is_separator((*full)[1])) return L"\\??\\UNC\\" + full->substr(2);
  return L"\\??\\" + *full;
}

// The final name of a path: what follows its last separator, or a drive's colon.
std::wstring_view final_name(std::wstring_view w) {
  const std::size_t cut = w.find_last_of(L"\\/");
  if (cut != std::wstring_view::npos) return w.substr(cut + 1);
  return w.size() >= 2 && w[1] == L':' ? w.substr(2) : w;
}

DWORD attributes(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); }

bool is_regular(const std::wstring& path) {
  const DWORD a = attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace platform::os
