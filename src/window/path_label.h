#pragma once

// A label that shows a path: one line, and where the whole path is too wide, its end with "…"
// in front, since the end names the folder. The face measures; the rule chooses what is shown.

#include <functional>
#include <string>
#include <string_view>

#include "window/form.h"

namespace ui {

inline constexpr char16_t kEllipsis = u'\u2026';

// A bordered label of the tables shows a path.
constexpr bool shows_path(const ControlDef& c) { return c.kind == Kind::Label && c.border; }

// The width in pixels that a text takes in the label's font.
using TextWidth = std::function<int(std::u16string_view text)>;

// What a path label `width` pixels wide shows of `text`: the whole text where it fits, else
// "…" and the longest tail that fits after it, of whole characters (a surrogate pair is never
// split); "…" alone where not even one character fits.
std::u16string elide_front(std::u16string_view text, int width, const TextWidth& measure);

}  // namespace ui
