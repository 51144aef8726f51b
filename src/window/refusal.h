#pragma once

// Why a single-line box kept its earlier text. No toolkit types here: every face of the
// program words its refusals the same way.

#include <string>

namespace ui {

// What a refused edit would have put into the box.
struct Refusal {
  int line_breaks = 0;    // CR and LF
  int controls = 0;       // the other codes below 0x20, and 0x7F
  int outside_cp932 = 0;  // characters Shift-JIS cannot hold
  bool several = false;   // the edit held more than one character: a paste, a drop
  bool any() const { return line_breaks + controls + outside_cp932 > 0; }
};

// A single-line box never takes these, whatever the code page could hold.
constexpr bool is_line_break(char32_t c) { return c == U'\r' || c == U'\n'; }
constexpr bool is_control(char32_t c) { return c < 0x20 || c == 0x7F; }

// The message for the user, CP932: what was kept out and of which kinds. `refusal.any()`
// must hold.
std::string refusal_message(const Refusal& refusal);

}  // namespace ui
