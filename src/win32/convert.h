#pragma once

// Texts at the window boundary: CP932 bytes from the logic, UTF-16 for the controls, UTF-8 in
// the tables. Exact conversions unless a name says "shown".

#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

#include "window/refusal.h"

namespace ui::win32 {

std::optional<std::wstring> wide(std::string_view cp932);
// Bytes that form no CP932 character become the system's replacement character.
std::wstring wide_shown(std::string_view cp932);
std::optional<std::string> cp932(std::wstring_view text);
// What CP932 cannot hold becomes "?".
std::string cp932_shown(std::wstring_view text);
std::wstring from_utf8(const char* utf8);
// A window's or control's text as it stands.
std::wstring text_of(HWND window);

// What a single-line box refuses of an edit that would put `inserted` into it.
Refusal judge(std::wstring_view inserted);
// The part of `after` that an edit of `before` put in, never splitting a surrogate pair.
std::wstring_view inserted_part(std::wstring_view before, std::wstring_view after);

}  // namespace ui::win32
