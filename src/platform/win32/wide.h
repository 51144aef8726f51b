#pragma once

// The Windows side's conversions between CP932 and the system's UTF-16, which the files and
// errors share with the texts.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform::os {

inline constexpr UINT kCp932 = 932;

// Strict both ways: a character the code page cannot hold exactly fails the whole conversion.
std::optional<std::wstring> to_wide(UINT code_page, std::string_view in);
std::optional<std::string> from_wide(UINT code_page, std::wstring_view in);
// For texts that are only shown: what cannot be held becomes '?'.
std::string to_cp932_lossy(std::wstring_view in);

}  // namespace platform::os
