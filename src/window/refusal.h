#pragma once

// Why a single-line box kept its earlier text, and when the user hears of it. No toolkit types
// here: every face of the program words its refusals the same way and tells them at the same
// moments.

#include <optional>
#include <string>

namespace ui {

// How the characters of an edit came into the box.
enum class Source {
  pasted,        // pasted or dropped, or put in from outside the program
  typed,         // from the keyboard, a key at a time
  input_method,  // committed by an input method
};

// What a refused edit would have put into the box.
struct Refusal {
  int line_breaks = 0;    // CR and LF
  int controls = 0;       // the other codes below 0x20, and 0x7F
  int outside_cp932 = 0;  // characters Shift-JIS cannot hold
  bool several = false;   // the edit held more than one character
  Source source = Source::pasted;
  bool any() const { return line_breaks + controls + outside_cp932 > 0; }
};

// A single-line box never takes these, whatever the code page could hold.
constexpr bool is_line_break(char32_t c) { return c == U'\r' || c == U'\n'; }
constexpr bool is_control(char32_t c) { return c < 0x20 || c == 0x7F; }

// The message for the user, CP932: what was kept out and of which kinds, and for several
// characters how they came. `refusal.any()` must hold.
std::string refusal_message(const Refusal& refusal);

// The refusal waiting to be told in one window. A refused edit is told once the event that
// brought it is over, never inside it, and one message at a time: a refusal that comes while
// another waits is quiet, so edits refused before the window's loop runs give one message.
class PendingRefusal {
 public:
  // Keeps `refusal` to be told; true when none was waiting, and the face then arranges for
  // tell() to run once the event is over.
  bool hold(const Refusal& refusal);
  // Tells the waiting refusal through the message port, if there is one. A face does so when
  // the input is settled before a press too (Form::settle_input), so that the refusal comes
  // before the press's own messages.
  void tell();
  bool waiting() const { return waiting_.has_value(); }

 private:
  std::optional<Refusal> waiting_;
};

}  // namespace ui
