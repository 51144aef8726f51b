/*
 * Carries text between CP932, UTF-8 and the system's wide strings. The CP932 conversions only
 * rewrap what the platform layer returns, so an exact one yields nullopt for the whole text when
 * that layer does.
 */
#include "win32/convert.h"

#include <windows.h>

#include <climits>

#include "platform/text.h"

namespace ui::win32 {

std::optional<std::wstring> wide(std::string_view cp932) {
  const auto text = platform::cp932_to_utf16(cp932);
  if (!text) return std::nullopt;
  return wide_of(*text);
}

std::wstring wide_shown(std::string_view cp932) {
  return wide_of(platform::cp932_to_utf16_shown(cp932));
}

std::optional<std::string> cp932(std::wstring_view text) {
  return platform::utf16_to_cp932(utf16_of(text));
}

std::string cp932_shown(std::wstring_view text) {
  return platform::utf16_to_cp932_shown(utf16_of(text));
}

std::wstring from_utf8(const char* utf8) {
  if (utf8 == nullptr || *utf8 == '\0') return {};
  const std::string_view in(utf8);
  if (in.size() > INT_MAX) return {};
  const int size = static_cast<int>(in.size());
  // Given an explicit length, this measuring call counts no terminator, so `n` is exactly the
  // string's size.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, in.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, in.data(), size, out.data(), n);
  return out;
}

std::wstring text_of(HWND window) {
  // One extra unit holds the terminator GetWindowTextW writes; the resize then cuts to the count
  // really copied, 0 on failure.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace ui::win32
