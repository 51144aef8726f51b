#pragma once

// Where a window opens, the same on every face: plain rectangles in pixels of the screen the
// window opens on, the work area being the part that no task bar or panel covers.

#include "window/form.h"

namespace ui {

struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0, height = 0;
};

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; }  // the first column past the rectangle
  int bottom() const { return top + height; }
};

// Where a window whose frame is `frame` goes so that it lies inside `area`: moved no more than
// needed, and with its top-left corner (the title bar) inside when it is larger than `area`.
Point kept_inside(const Rect& frame, const Rect& area);

// Where `form` opens: centred in the work area when its table gives no place, else at its
// place from the screen's top-left corner; either way kept inside the work area. `outer` is
// the window's whole frame.
Point opening_place(const FormDef& form, const Rect& screen, const Rect& work, Size outer, int dpi);

}  // namespace ui
