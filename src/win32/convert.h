#pragma once

// Texts at the window boundary: CP932 bytes from the logic, UTF-16 for the controls, UTF-8 in
// the tables. The conversion between CP932 and UTF-16 is the platform layer's; these adapt the
// system's wide strings to it. Exact conversions unless a name says "shown".

#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

namespace ui::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows holds UTF-16 in wchar_t");

// The system's wide text as the window layer takes it, and back.
inline std::u16string utf16_of(std::wstring_view text) { return {text.begin(), text.end()}; }
inline std::wstring wide_of(std::u16string_view text) { return {text.begin(), text.end()}; }

std::optional<std::wstring> wide(std::string_view cp932);
// Bytes that form no CP932 character become U+FFFD.
std::wstring wide_shown(std::string_view cp932);
std::optional<std::string> cp932(std::wstring_view text);
// What CP932 cannot hold becomes "?".
std::string cp932_shown(std::wstring_view text);
std::wstring from_utf8(const char* utf8);
// A window's or control's text as it stands.
std::wstring text_of(HWND window);

}  // namespace ui::win32
