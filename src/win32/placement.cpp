/*
 * Finds where a window opens by handing the window layer's rule the monitor and work area as
 * position and size, then moves the window there without resizing or activating it. The areas come
 * from one function, which asks a replaceable query first and the system only while that query is
 * empty.
 */
#include "win32/placement.h"

#include "window/placement.h"

namespace ui::win32 {
namespace {

std::function<ScreenAreas(HWND)>& query() {
  static std::function<ScreenAreas(HWND)> q;
  return q;
}

// Edges become a corner and a size: {100, 50, 500, 350} gives {100, 50, 400, 300}.
Rect rect_of(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

}  // namespace

ScreenAreas screen_areas(HWND window) {
  if (query()) return query()(window);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ScreenAreas areas;
  if (::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info)) {
    areas.monitor = info.rcMonitor;
    areas.work = info.rcWork;
  } else {
    // When the system tells nothing of the monitor, the primary screen's size from the origin
    // serves, with no task bar taken off.
    areas.monitor = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    areas.work = areas.monitor;
  }
  return areas;
}

void set_screen_areas(std::function<ScreenAreas(HWND)> q) { query() = std::move(q); }

POINT opening_position(const FormDef& form, const RECT& monitor, const RECT& work, SIZE outer,
                       UINT dpi) {
  const Point p = opening_place(form, rect_of(monitor), rect_of(work), {outer.cx, outer.cy},
                                static_cast<int>(dpi));
  return {p.x, p.y};
}

void move_to_opening_place(HWND window, const FormDef& form, HWND nearby, UINT dpi) {
  const ScreenAreas areas = screen_areas(nearby);
  // The frame is measured as it is now, so the window needs its final size before this call.
  RECT outer{};
  ::GetWindowRect(window, &outer);
  const POINT p = opening_position(form, areas.monitor, areas.work,
                                   {outer.right - outer.left, outer.bottom - outer.top}, dpi);
  ::SetWindowPos(window, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace ui::win32
