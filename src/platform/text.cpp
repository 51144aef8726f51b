// The conversions that are the same on every system, over the system's own CP932 <-> UTF-8
// (posix/text.cpp, win32/text.cpp): the program's literals, the shown forms, UTF-16 and the JIS
// forms.

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "platform/text.h"

namespace platform {

const std::string& jp(const char8_t* utf8) {
  static std::mutex guard;
  static std::map<const void*, std::string> cache;
  // Only a converter that cannot be loaded gives the text as it is; kept apart, so the next call
  // converts once it loads again.
  static std::map<const void*, std::string> unconverted;
  std::lock_guard lock(guard);
  auto it = cache.find(utf8);
  if (it == cache.end()) {
    std::string_view text(reinterpret_cast<const char*>(utf8));
    auto converted = utf8_to_cp932(text);
    if (!converted) return unconverted.try_emplace(utf8, text).first->second;
    it = cache.emplace(utf8, std::move(*converted)).first;
  }
  return it->second;
}

std::string hex_text(std::uint64_t value, int width, bool capitals) {
  const char* const figures = capitals ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), figures[value & 0xF]);
    value >>= 4;
  } while (value != 0 || static_cast<int>(text.size()) < width);
  return text;
}

bool converter_works() { return utf8_to_cp932("\xE2\x96\xA0").has_value(); }  // ■

namespace {

// Converts character by character what fails as a whole; `step` gives the length of the
// character at a position.
template <class Convert, class Step>
std::string convert_shown(std::string_view in, Convert convert, Step step) {
  if (auto whole = convert(in)) return *whole;
  // Without a converter at all, jp() has left the program's own texts in UTF-8: they are shown
  // as they are rather than as a line of "?".
  if (!converter_works()) return std::string(in);
  std::string out;
  for (std::size_t i = 0; i < in.size();) {
    const std::size_t n = std::min(step(in, i), in.size() - i);
    out += convert(in.substr(i, n)).value_or("?");
    i += n;
  }
  return out;
}

}  // namespace

std::string cp932_to_utf8_shown(std::string_view cp932) {
  return convert_shown(cp932, cp932_to_utf8, [](std::string_view s, std::size_t i) {
    return is_lead_byte(static_cast<unsigned char>(s[i])) ? std::size_t{2} : std::size_t{1};
  });
}

std::string utf8_to_cp932_shown(std::string_view utf8) {
  return convert_shown(utf8, utf8_to_cp932, [](std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // A broken sequence costs only its first byte.
    for (std::size_t k = 1; k < n; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return k;
    }
    return n;
  });
}

// --- UTF-16 ---

namespace {

constexpr char16_t kReplacement = 0xFFFD;

constexpr bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::optional<std::u16string> utf8_to_utf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out += static_cast<char16_t>(c);
      ++i;
      continue;
    }
    std::size_t n = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 2, code = c & 0x1Fu, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3, code = c & 0x0Fu, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4, code = c & 0x07u, least = 0x10000;
    } else {
      return std::nullopt;
    }
    if (in.size() - i < n) return std::nullopt;
    for (std::size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(in[i + k]);
      if ((t & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (t & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += n;
  }
  return out;
}

namespace {

// Nothing for half a surrogate pair, which is no character.
std::optional<std::string> utf16_to_utf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char32_t code = in[i];
    if (is_high_surrogate(in[i]) && i + 1 < in.size() && is_low_surrogate(in[i + 1])) {
      code = 0x10000 + ((code - 0xD800) << 10) + (in[i + 1] - 0xDC00u);
      ++i;
    } else if (is_high_surrogate(in[i]) || is_low_surrogate(in[i])) {
      return std::nullopt;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

// One CP932 line, character by character: what forms no character shows as U+FFFD.
void append_shown_by_character(std::u16string& out, std::string_view cp932) {
  for (std::size_t i = 0; i < cp932.size();) {
    const bool pair = is_lead_byte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size();
    const std::size_t n = pair ? 2 : 1;
    if (auto one = cp932_to_utf16(cp932.substr(i, n))) {
      out += *one;
    } else {
      out += kReplacement;
    }
    i += n;
  }
}

}  // namespace

std::optional<std::u16string> cp932_to_utf16(std::string_view cp932) {
  if (cp932.empty()) return std::u16string();
  const auto utf8 = cp932_to_utf8(cp932);
  if (!utf8) return std::nullopt;
  return utf8_to_utf16(*utf8);
}

std::optional<std::string> utf16_to_cp932(std::u16string_view text) {
  if (text.empty()) return std::string();
  const auto utf8 = utf16_to_utf8(text);
  if (!utf8) return std::nullopt;
  auto cp932 = utf8_to_cp932(*utf8);
  // Windows writes U+F8F0 to U+F8F3 as single bytes that it does not read back: only a text
  // that comes back unchanged converts.
  if (cp932 && std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x80; }) &&
      cp932_to_utf16(*cp932) != text) {
    return std::nullopt;
  }
  return cp932;
}

std::u16string cp932_to_utf16_shown(std::string_view cp932) {
  if (auto whole = cp932_to_utf16(cp932)) return *whole;
  // Without a converter at all, jp() has left the program's own texts in UTF-8.
  if (!converter_works()) {
    if (auto utf8 = utf8_to_utf16(cp932)) return *utf8;
  }
  // The good lines whole; only a broken line goes character by character, so that one bad
  // byte in a long help text costs its own line only.
  std::u16string out;
  for (std::size_t start = 0;;) {
    std::size_t end = cp932.find('\n', start);
    if (end == std::string_view::npos) end = cp932.size();
    const std::string_view line = cp932.substr(start, end - start);
    if (auto good = cp932_to_utf16(line)) {
      out += *good;
    } else {
      append_shown_by_character(out, line);
    }
    if (end == cp932.size()) break;
    out += u'\n';
    start = end + 1;
  }
  return out;
}

std::string utf16_to_cp932_shown(std::u16string_view text) {
  if (auto whole = utf16_to_cp932(text)) return *whole;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const bool pair =
        is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1]);
    const std::size_t n = pair ? 2 : 1;
    out += utf16_to_cp932(text.substr(i, n)).value_or("?");
    i += n;
  }
  return out;
}

char16_t cp932_form(char16_t c) {
  // The JIS-based form, and the code that CP932's conversion gives the same character on every
  // system.
  static constexpr std::pair<char16_t, char16_t> kForms[] = {
      {u'\u00A2', u'\uFFE0'}, {u'\u00A3', u'\uFFE1'}, {u'\u00AC', u'\uFFE2'},
      {u'\u2014', u'\u2015'}, {u'\u2016', u'\u2225'}, {u'\u2212', u'\uFF0D'},
      {u'\u301C', u'\uFF5E'}};
  for (const auto& [jis, own] : kForms) {
    if (c == jis) return own;
  }
  return c;
}

char16_t typed_form(char16_t c) { return c == u'\u00A5' ? u'\\' : cp932_form(c); }

std::optional<std::string> written_utf8_to_cp932(std::string_view utf8) {
  auto text = utf8_to_utf16(utf8);
  if (!text) return std::nullopt;
  for (char16_t& c : *text) c = cp932_form(c);
  return utf16_to_cp932(*text);
}

}  // namespace platform
