#include "window/placement.h"

#include <algorithm>

namespace ui {

Point kept_inside(const Rect& frame, const Rect& area) {
  // Right and bottom first, so that left and top win when the window is the larger.
  int x = std::min(frame.left, area.right() - frame.width);
  int y = std::min(frame.top, area.bottom() - frame.height);
  x = std::max(x, area.left);
  y = std::max(y, area.top);
  return {x, y};
}

Point opening_place(const FormDef& form, const Rect& screen, const Rect& work, Size outer,
                    int dpi) {
  Point wanted;
  if (form.left < 0 || form.top < 0) {
    wanted = {work.left + (work.width - outer.width) / 2,
              work.top + (work.height - outer.height) / 2};
  } else {
    wanted = {screen.left + pixels_at(form.left, dpi), screen.top + pixels_at(form.top, dpi)};
  }
  return kept_inside({wanted.x, wanted.y, outer.width, outer.height}, work);
}

}  // namespace ui
