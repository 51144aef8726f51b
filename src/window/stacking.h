#pragma once

// Which of two overlapping controls shows. In the toolkit the tables come from, a label is
// drawn on the surface of the window or frame that holds it, so every control that is a window
// of its own lies above every label it overlaps; among labels, and among windowed controls, the
// later in the table lies above. Frames are left out: their members lie on them, and no other
// control of the tables reaches across one.

#include <vector>

#include "window/form.h"
#include "window/placement.h"

namespace ui {

// The control's rectangle in the window's client area in pixels at `dpi`; a frame's members are
// offset by the frame's place.
Rect place_in_window(const FormDef& form, const ControlDef& c, int dpi);

struct Overlap {
  const ControlDef* beneath;
  const ControlDef* above;
  Rect shared;  // in the window's client area
};

// Every overlap of two of the form's controls at `dpi`, in table order of the one beneath. A
// control that is not shown hides nothing.
std::vector<Overlap> overlaps(const FormDef& form, int dpi);

}  // namespace ui
