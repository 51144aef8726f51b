#pragma once

// The colours a face draws a window in. The tables give a white ground and a few captions
// their own colours (blue, red); those are drawn on the light desktop they were chosen for, whole,
// so that no caption takes a dark desktop's light text onto the white ground. A system that
// asks for its own colours (Windows' high contrast) gets them instead, captions included.

#include <optional>

#include "window/form.h"

namespace ui {

// Every colour a window whose table gives its ground is drawn in: those of a light Windows
// desktop. The grey of a disabled caption is Windows' own, still 5.3:1 against white.
struct TableLook {
  Rgb text{0, 0, 0};
  Rgb grey_text{109, 109, 109};
  Rgb box{255, 255, 255};  // the ground of a text box
  Rgb button{240, 240, 240};
  Rgb button_text{0, 0, 0};
  Rgb light{255, 255, 255};
  Rgb midlight{227, 227, 227};
  Rgb mid{160, 160, 160};
  Rgb dark{105, 105, 105};
  Rgb shadow{0, 0, 0};
  Rgb highlight{0, 120, 215};
  Rgb highlighted_text{255, 255, 255};
};
inline constexpr TableLook kTableLook{};

// Whose colours a face draws in.
enum class Colours { table, system };

// The ground of `c` (nullptr: of the window itself) as the face draws it; none: the system's.
std::optional<Rgb> shown_ground(const FormDef& form, const ControlDef* c, Colours colours);
// The caption's colour of `c` as the face draws it while it is enabled; none: the system's, or,
// on a window with the table's ground, kTableLook's.
std::optional<Rgb> shown_text(const ControlDef& c, Colours colours);

}  // namespace ui
