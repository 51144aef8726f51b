#include "window/input.h"

#include <algorithm>
#include <climits>

#include "platform/text.h"

namespace ui {
namespace {

constexpr bool is_high(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool is_low(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One character of `text` from `i` on: a surrogate pair or a single unit.
std::size_t character_length(std::u16string_view text, std::size_t i) {
  return is_high(text[i]) && i + 1 < text.size() && is_low(text[i + 1]) ? 2 : 1;
}

// The full-width forms that a box of ASCII entry takes as ASCII.
char16_t ascii_form(char16_t c) {
  if (c >= u'\uFF10' && c <= u'\uFF19') return static_cast<char16_t>(u'0' + (c - u'\uFF10'));
  if (c >= u'\uFF21' && c <= u'\uFF3A') return static_cast<char16_t>(u'A' + (c - u'\uFF21'));
  if (c >= u'\uFF41' && c <= u'\uFF5A') return static_cast<char16_t>(u'a' + (c - u'\uFF41'));
  if (c == u'\uFF0D') return u'-';
  return c;
}

// An ID or password goes out as ASCII: an input method's full-width yen sign there means the
// ¥ key, which is 0x5C. Elsewhere it is CP932's own character.
bool takes_ascii_yen(const ControlDef& box) { return box.entry == Entry::ascii || box.password; }

}  // namespace

bool takes_input_method(const ControlDef& box) {
  return box.kind == Kind::TextBox && !box.password && box.entry == Entry::text;
}

std::u16string_view inserted_part(std::u16string_view before, std::u16string_view after) {
  std::size_t start = 0;
  while (start < before.size() && start < after.size() && before[start] == after[start]) ++start;
  // Two different pairs can share their high half; stepping back keeps the whole pair in the
  // inserted part.
  if (start > 0 && is_high(after[start - 1])) --start;
  std::size_t end = 0;
  // The common end must not overlap the common start: from "aa" to "aaa", start is 2 and room 0,
  // so one "a" is the insertion.
  const std::size_t room = std::min(before.size(), after.size()) - start;
  while (end < room && before[before.size() - 1 - end] == after[after.size() - 1 - end]) ++end;
  if (end > 0 && is_low(after[after.size() - end])) --end;
  return after.substr(start, after.size() - start - end);
}

Refusal judge(std::u16string_view inserted, Source source) {
  Refusal r;
  r.source = source;
  int characters = 0;
  std::u16string rest;  // for CP932 to judge
  for (std::size_t i = 0; i < inserted.size(); ++characters) {
    const std::size_t n = character_length(inserted, i);
    const std::u16string_view ch = inserted.substr(i, n);
    i += n;
    const char32_t c =
        n == 2 ? 0x10000 + ((static_cast<char32_t>(ch[0]) - 0xD800) << 10) + (ch[1] - 0xDC00u)
               : static_cast<char32_t>(ch[0]);
    if (is_line_break(c)) {
      ++r.line_breaks;
    } else if (is_control(c)) {
      ++r.controls;
    } else if (n == 1 && (is_high(ch[0]) || is_low(ch[0]))) {
      ++r.outside_cp932;  // half a pair is no character at all
    } else {
      for (char16_t u : ch) rest += platform::typed_form(u);
    }
  }
  r.several = characters > 1;
  // Most texts convert whole; only one that fails is looked at character by character.
  if (rest.empty() || platform::utf16_to_cp932(rest)) return r;
  for (std::size_t i = 0; i < rest.size();) {
    const std::size_t n = character_length(rest, i);
    if (!platform::utf16_to_cp932(std::u16string_view(rest).substr(i, n))) ++r.outside_cp932;
    i += n;
  }
  return r;
}

std::u16string taken_form(std::u16string_view inserted, const ControlDef& box) {
  std::u16string taken(inserted);
  for (char16_t& c : taken) {
    c = platform::typed_form(c);
    if (c == u'\uFFE5' && takes_ascii_yen(box)) c = u'\\';
    if (box.entry == Entry::ascii) c = ascii_form(c);
  }
  return taken;
}

Edit take_edit(std::u16string_view before, std::u16string_view after, const ControlDef& box,
               Source source) {
  const std::u16string_view part = inserted_part(before, after);
  Edit edit;
  edit.refusal = judge(part, source);
  if (edit.refusal.any()) return edit;
  const auto start = static_cast<std::size_t>(part.data() - after.data());
  edit.text = std::u16string(after.substr(0, start)) + taken_form(part, box) +
              std::u16string(after.substr(start + part.size()));
  return edit;
}

int typing_limit(int max_length, std::u16string_view shown) {
  if (max_length <= 0) return 0;
  // With max_length 8, 12 units shown give 12 and 3 give 8; capping at INT_MAX keeps the cast in
  // range.
  return std::max(max_length, static_cast<int>(std::min<std::size_t>(shown.size(), INT_MAX)));
}

std::string box_bytes(std::u16string_view now, const std::optional<std::string>& put) {
  if (put && platform::cp932_to_utf16_shown(*put) == now) return *put;
  return platform::utf16_to_cp932_shown(now);
}

}  // namespace ui
