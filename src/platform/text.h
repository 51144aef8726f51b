#pragma once

// Text in the program's own form, CP932 byte strings, and the system's forms: UTF-8 on Linux,
// UTF-16 in the windows of both systems. Every conversion is exact or gives nothing, except the
// "shown" ones, which are only for the eye.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True for the bytes that open a two-byte character in CP932.
constexpr bool is_lead_byte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Equality without regard to the case of ASCII letters; other characters compare exactly.
template <class Char>
constexpr bool ascii_iequal(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  auto lower = [](Char c) { return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}
constexpr bool ascii_iequal(std::string_view a, std::string_view b) {
  return ascii_iequal<char>(a, b);
}

// Text conversion. Both return nothing when the input cannot be expressed in the other form.
std::optional<std::string> cp932_to_utf8(std::string_view cp932);
std::optional<std::string> utf8_to_cp932(std::string_view utf8);

// False while the conversion itself cannot be loaded (its module unreadable): then nothing
// converts, jp() included.
bool converter_works();

// For texts that are only shown: what the other form cannot hold becomes "?".
std::string cp932_to_utf8_shown(std::string_view cp932);
std::string utf8_to_cp932_shown(std::string_view utf8);

// CP932 and UTF-16, the form the windows of both systems hold their texts in. Exact on every
// system: nothing when a byte forms no CP932 character, or when a character has no CP932 code
// that gives it back unchanged.
std::optional<std::u16string> cp932_to_utf16(std::string_view cp932);
std::optional<std::string> utf16_to_cp932(std::u16string_view text);

// UTF-8 and UTF-16 between them: nothing for bytes that are no UTF-8 (overlong forms and encoded
// surrogates among them).
std::optional<std::u16string> utf8_to_utf16(std::string_view utf8);

// For texts that are only shown: bytes that form no CP932 character become U+FFFD, one for each
// character they stand for; what CP932 cannot hold becomes "?".
std::u16string cp932_to_utf16_shown(std::string_view cp932);
std::string utf16_to_cp932_shown(std::u16string_view text);

// Text written with JIS-based Unicode forms uses other codes for seven of CP932's characters
// (U+301C 〜 for CP932's U+FF5E ～, U+2016 ‖, U+2212 −, U+00A2 ¢, U+00A3 £, U+00AC ¬, U+2014 —).
// The code CP932's own character has for such a form; any other code as it is.
char16_t cp932_form(char16_t c);

// A character as a text box takes it when typed or pasted: cp932_form's code, and the yen sign
// ¥ (U+00A5), which the ¥ key of xkb's jp layouts and of a Mac's JIS keyboard gives, as the
// U+005C that the same key gives on Japanese Windows, where fonts draw it as ¥ (CP932's best fit
// and JIS X 0201 put U+00A5 there too). Not for paths or files: that would name another file.
char16_t typed_form(char16_t c);

// As utf8_to_cp932, with the JIS forms taken as CP932's characters: for text that a person
// wrote elsewhere, as a box takes it when typed.
std::optional<std::string> written_utf8_to_cp932(std::string_view utf8);

// A CP932 literal from UTF-8 source text. The text must be convertible; the result is cached
// for the life of the program, so the reference stays valid.
const std::string& jp(const char8_t* utf8);

// value in hexadecimal, at least `width` digits (leading zeros), A to F in capitals when asked:
// what printf's %0*x and %0*X give, without printf.
std::string hex_text(std::uint64_t value, int width, bool capitals = false);

// The command-line arguments as UTF-8, the program's name first. On Windows they come from the
// wide command line: the narrow argv holds only what the ANSI code page can.
std::vector<std::string> utf8_arguments(int argc, char** argv);

}  // namespace platform
