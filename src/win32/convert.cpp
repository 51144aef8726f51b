#include "win32/convert.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace ui::win32 {
namespace {

constexpr UINT kCp932 = 932;

bool is_high(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::size_t character_length(std::wstring_view text, std::size_t i) {
  return is_high(text[i]) && i + 1 < text.size() && is_low(text[i + 1]) ? 2 : 1;
}

std::wstring to_wide(UINT code_page, DWORD flags, std::string_view in) {
  if (in.empty() || in.size() > INT_MAX) return {};
  const int size = static_cast<int>(in.size());
  const int n = ::MultiByteToWideChar(code_page, flags, in.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(code_page, flags, in.data(), size, out.data(), n);
  return out;
}

}  // namespace

std::optional<std::wstring> wide(std::string_view cp932) {
  if (cp932.empty()) return std::wstring();
  std::wstring w = to_wide(kCp932, MB_ERR_INVALID_CHARS, cp932);
  if (w.empty()) return std::nullopt;
  return w;
}

std::wstring wide_shown(std::string_view cp932) { return to_wide(kCp932, 0, cp932); }

std::optional<std::string> cp932(std::wstring_view text) {
  if (text.empty()) return std::string();
  if (text.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(text.size());
  BOOL used_default = FALSE;
  const int n = ::WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, text.data(), size, nullptr, 0,
                                      nullptr, &used_default);
  if (n <= 0 || used_default) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  if (::WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, text.data(), size, out.data(), n, nullptr,
                            &used_default) != n ||
      used_default)
    return std::nullopt;
  return out;
}

std::string cp932_shown(std::wstring_view text) {
  if (auto exact = cp932(text)) return *exact;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = character_length(text, i);
    out += cp932(text.substr(i, n)).value_or("?");
    i += n;
  }
  return out;
}

std::wstring from_utf8(const char* utf8) {
  return utf8 == nullptr ? std::wstring() : to_wide(CP_UTF8, 0, utf8);
}

std::wstring_view inserted_part(std::wstring_view before, std::wstring_view after) {
  std::size_t start = 0;
  while (start < before.size() && start < after.size() && before[start] == after[start]) ++start;
  if (start > 0 && is_high(after[start - 1])) --start;
  std::size_t end = 0;
  const std::size_t room = std::min(before.size(), after.size()) - start;
  while (end < room && before[before.size() - 1 - end] == after[after.size() - 1 - end]) ++end;
  if (end > 0 && is_low(after[after.size() - end])) --end;
  return after.substr(start, after.size() - start - end);
}

Refusal judge(std::wstring_view inserted) {
  Refusal r;
  int characters = 0;
  for (std::size_t i = 0; i < inserted.size(); ++characters) {
    const std::size_t n = character_length(inserted, i);
    const std::wstring_view ch = inserted.substr(i, n);
    i += n;
    const char32_t c =
        n == 2 ? 0x10000 + ((static_cast<char32_t>(ch[0]) - 0xD800) << 10) + (ch[1] - 0xDC00)
               : static_cast<char32_t>(ch[0]);
    if (is_line_break(c)) {
      ++r.line_breaks;
    } else if (is_control(c)) {
      ++r.controls;
    } else if ((n == 1 && (is_high(ch[0]) || is_low(ch[0]))) || !cp932(ch)) {
      ++r.outside_cp932;  // half a pair is no character at all
    }
  }
  r.several = characters > 1;
  return r;
}

std::wstring text_of(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace ui::win32
