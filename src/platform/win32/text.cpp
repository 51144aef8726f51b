// CP932 <-> UTF-8 and UTF-16 on Windows, through the system's code page 932, and the command
// line, taken from its wide form.

#include <windows.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/win32/dll.h"
#include "platform/win32/wide.h"

namespace platform {

using os::from_wide;
using os::kCp932;
using os::to_wide;

namespace os {

std::optional<std::wstring> to_wide(UINT code_page, std::string_view in) {
  if (in.empty()) return std::wstring();
  if (in.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(in.size());
  const int n = ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in.data(), size, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  if (::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in.data(), size, out.data(), n) != n)
    return std::nullopt;
  return out;
}

std::optional<std::string> from_wide(UINT code_page, std::wstring_view in) {
  if (in.empty()) return std::string();
  if (in.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(in.size());
  // UTF-8 takes neither flag nor default-character report; it has its own strict flag.
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* used_default_ptr = utf8 ? nullptr : &used_default;
  const int n = ::WideCharToMultiByte(code_page, flags, in.data(), size, nullptr, 0, nullptr,
                                      used_default_ptr);
  if (n <= 0 || used_default) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  if (::WideCharToMultiByte(code_page, flags, in.data(), size, out.data(), n, nullptr,
                            used_default_ptr) != n ||
      used_default)
    return std::nullopt;
  // Code page 932 writes U+F8F0..U+F8F3 as single bytes that it does not read back: only a
  // text that comes back as itself is exact.
  if (!utf8) {
    const auto back = to_wide(code_page, out);
    if (!back || *back != in) return std::nullopt;
  }
  return out;
}

std::string to_cp932_lossy(std::wstring_view in) {
  if (in.empty() || in.size() > INT_MAX) return {};
  const int size = static_cast<int>(in.size());
  const int n = ::WideCharToMultiByte(kCp932, 0, in.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(kCp932, 0, in.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace os

std::optional<std::string> cp932_to_utf8(std::string_view cp932) {
  auto w = to_wide(kCp932, cp932);
  if (!w) return std::nullopt;
  return from_wide(CP_UTF8, *w);
}

std::optional<std::string> utf8_to_cp932(std::string_view utf8) {
  auto w = to_wide(CP_UTF8, utf8);
  if (!w) return std::nullopt;
  return from_wide(kCp932, *w);
}

// The command line's arguments as UTF-8, taken from the wide command line: the narrow argv is
// in the ANSI code page and has already lost what that code page cannot hold.
std::vector<std::string> utf8_arguments(int argc, char** argv) {
  std::vector<std::string> args;
  int count = 0;
  // shell32 found at run time: imported, it would load, with all it imports, into every program
  // that links this file, the windows program too, which reads no arguments.
  using SplitFn = LPWSTR*(WINAPI*)(LPCWSTR, int*);
  const auto split = os::library_function<SplitFn>(L"shell32.dll", "CommandLineToArgvW");
  LPWSTR* wide = split != nullptr ? split(::GetCommandLineW(), &count) : nullptr;
  if (wide == nullptr) {
    args.assign(argv, argv + argc);
    return args;
  }
  for (int i = 0; i < count; ++i) args.push_back(from_wide(CP_UTF8, wide[i]).value_or(""));
  ::LocalFree(wide);
  return args;
}

}  // namespace platform
