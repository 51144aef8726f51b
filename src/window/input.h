#pragma once

// What a single-line box takes of the user's edits and gives back to the window logic, written
// once for every face over UTF-16, the form both toolkits hold text in. A face turns its own
// string type into a std::u16string_view, asks here, and does what the answer says.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "window/form.h"
#include "window/refusal.h"

namespace ui {

// Whether a text box takes an input method's composition: not a password box, nor a box of
// ASCII entry.
bool takes_input_method(const ControlDef& box);

// The part of `after` that an edit of `before` put in: what lies between their longest common
// start and end, never splitting a surrogate pair.
std::u16string_view inserted_part(std::u16string_view before, std::u16string_view after);

// What a box refuses of an edit that would put `inserted` into it: line breaks, other control
// codes and characters CP932 cannot hold, apart from the forms that taken_form() turns into
// characters it can.
Refusal judge(std::u16string_view inserted, Source source);

// `inserted` as `box` takes it, unit for unit (so a caret or selection stays where it was): the
// JIS-based forms of CP932's characters as CP932's own (U+301C 〜 as U+FF5E ～), the yen sign ¥
// as 0x5C's U+005C, in the ID and password boxes (ASCII entry or password) the full-width ￥ as
// U+005C too, and in a box of ASCII entry the full-width digits, minus signs and Latin letters as
// ASCII (１２ as 12).
std::u16string taken_form(std::u16string_view inserted, const ControlDef& box);

// The outcome of an edit of `box` from `before` to `after`.
struct Edit {
  Refusal refusal;      // any(): the box keeps `before`
  std::u16string text;  // otherwise what the box holds now, as taken_form() has it
};
Edit take_edit(std::u16string_view before, std::u16string_view after, const ControlDef& box,
               Source source);

// How many UTF-16 units the user may type into a box with the table's `max_length` (0: no
// limit) that shows `shown`, put in by the program: a longer text from the settings file is
// shown whole, and once shortened can be typed back to its length. 0: no limit.
int typing_limit(int max_length, std::u16string_view shown);

// The CP932 bytes of a box that shows `now`. The bytes the program last put in (`put`) come
// back as they are while the box still shows them, even bytes that form no CP932 character or
// that Unicode would turn into another code; otherwise the box's text, with "?" for a
// character CP932 cannot hold (the U+FFFD of unreadable bytes that the user kept).
std::string box_bytes(std::u16string_view now, const std::optional<std::string>& put);

// A value of a box's state for as long as one event or message is handled: how the edit it
// brings came, or that the program itself is the one changing the text.
template <class T>
class During final {
 public:
  During(T& value, T now) : value_(value), was_(std::exchange(value, now)) {}
  ~During() { value_ = was_; }
  During(const During&) = delete;
  During& operator=(const During&) = delete;

 private:
  T& value_;
  T was_;
};

}  // namespace ui
