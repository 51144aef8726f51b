/*
 * Turns table places into pixels, then compares every ordered pair of controls that are not
 * frames. lies_above holds for one direction of a pair, so an overlap is reported once at most.
 */
#include "window/stacking.h"

#include <algorithm>

namespace ui {

namespace {

bool windowed(const ControlDef& c) { return c.kind != Kind::Label; }

// Both of one table and neither a frame.
bool lies_above(const ControlDef& a, const ControlDef& b) {
  if (windowed(a) != windowed(b)) return windowed(a);
  // The greater address is the later entry of the table.
  return &a > &b;
}

}  // namespace

Rect place_in_window(const FormDef& form, const ControlDef& c, int dpi) {
  Rect r{pixels_at(c.left, dpi), pixels_at(c.top, dpi), pixels_at(c.width, dpi),
         pixels_at(c.height, dpi)};
  if (c.container == nullptr) return r;
  for (const ControlDef& frame : form.controls) {
    if (frame.kind == Kind::Frame && object_name(frame) == c.container) {
      r.left += pixels_at(frame.left, dpi);
      r.top += pixels_at(frame.top, dpi);
      break;
    }
  }
  return r;
}

std::vector<Overlap> overlaps(const FormDef& form, int dpi) {
  std::vector<Overlap> found;
  for (const ControlDef& a : form.controls) {
    if (a.kind == Kind::Frame) continue;
    const Rect ra = place_in_window(form, a, dpi);
    for (const ControlDef& b : form.controls) {
      // Only b must be visible: a hidden control can still be reported as the one beneath.
      if (&b == &a || b.kind == Kind::Frame || !b.visible || !lies_above(b, a)) continue;
      const Rect rb = place_in_window(form, b, dpi);
      const int left = std::max(ra.left, rb.left);
      const int top = std::max(ra.top, rb.top);
      const int right = std::min(ra.right(), rb.right());
      const int bottom = std::min(ra.bottom(), rb.bottom());
      // Edges that merely touch share nothing: right() is exclusive, so 100 against 100 is
      // skipped.
      if (left >= right || top >= bottom) continue;
      // The pointers lead into the form's table, which must outlive the result.
      found.push_back({&a, &b, {left, top, right - left, bottom - top}});
    }
  }
  return found;
}

}  // namespace ui
