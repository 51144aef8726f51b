#pragma once

// The system's form of the program's CP932 paths on Windows, which every file role gives the
// system: UTF-16, in the long form where a path needs it.

// windows.h comes first: the other system headers build on it.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::os {

// Wine's file system is a Unix one underneath, with its limits and without access lists.
bool under_wine();
bool is_separator(wchar_t c);

// A path that a call writes into a buffer, given the buffer's size; the call returns the length
// written or, when the buffer is short, the size it needs (GetModuleFileNameW returns the size
// given then: its buffer is doubled).
template <class Call>
std::optional<std::wstring> path_from(Call call) {
  std::wstring out(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = call(out.data(), static_cast<DWORD>(out.size()));
    if (n == 0) return std::nullopt;
    if (n < out.size()) {
      out.resize(n);
      return out;
    }
    if (out.size() >= 32768) return std::nullopt;
    out.resize(std::max<std::size_t>(n, out.size() * 2));
  }
}

// The whole path as the system would resolve it ('/' made '\\', "." and ".." gone, trailing dots
// and spaces cut), or nothing.
std::optional<std::wstring> full_path(const std::wstring& w);
// The UTF-16 form of a CP932 path, in its long form where it needs one; sets
// ERROR_NO_UNICODE_TRANSLATION when it is no CP932 text.
std::optional<std::wstring> wide_path(const std::string& cp932_path);
// The DOS form of a path that may be in the long form: C:\... or \\server\share\...
std::wstring dos_form(std::wstring w);
// The NT form that a rename by handle wants for its new name, \??\C:\... or \??\UNC\server\...
std::optional<std::wstring> nt_form(const std::wstring& w);
// The final name of a path: what follows its last separator, or a drive's colon.
std::wstring_view final_name(std::wstring_view w);
DWORD attributes(const std::wstring& path);
bool is_regular(const std::wstring& path);

}  // namespace platform::os
