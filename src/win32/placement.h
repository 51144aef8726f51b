#pragma once

// Where the native windows open: the window layer's rule (window/placement.h) over the monitor
// and work area that the system gives.

#include <windows.h>

#include <functional>

#include "window/form.h"

namespace ui::win32 {

struct ScreenAreas {
  RECT monitor{};
  RECT work{};  // the part no task bar covers
};

// The monitor nearest `window` (the primary one when none is) and its work area.
ScreenAreas screen_areas(HWND window);
// Puts another answer in the system's place, for the tests; nullptr gives the system's again.
void set_screen_areas(std::function<ScreenAreas(HWND)> query);

// Where `form`'s window opens whose whole frame is `outer`, on a monitor and work area in
// pixels at `dpi`.
POINT opening_position(const FormDef& form, const RECT& monitor, const RECT& work, SIZE outer,
                       UINT dpi);
// Moves `window` there, on the monitor of `nearby` (another window or `window` itself).
void move_to_opening_place(HWND window, const FormDef& form, HWND nearby, UINT dpi);

}  // namespace ui::win32
