// The rules of the window layer as the native windows show them: where the windows open on a
// work area of any size (through the face's seam and through a real change of the screen).

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "win32/builder.h"
#include "win32/convert.h"
#include "win32/help_window.h"
#include "win32/main_window.h"
#include "win32/placement.h"
#include "window/tables.h"

namespace {

using namespace ui;
using namespace ui::win32;
using test::sj;

RECT frame_of(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return r;
}

// Where a window `size` long on one axis lands in [start, end) when it wants `wanted`: inside
// where it fits, at the start where it does not.
int expected_along(int wanted, int size, int start, int end) {
  if (size >= end - start) return start;
  if (wanted < start) return start;
  if (wanted + size > end) return end - size;
  return wanted;
}

struct Expectation {
  POINT want;
  bool fits;
};

Expectation expected_main(const RECT& frame, const RECT& work) {
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  const int x = work.left + (work.right - work.left - w) / 2;
  const int y = work.top + (work.bottom - work.top - h) / 2;
  return {
      {expected_along(x, w, work.left, work.right), expected_along(y, h, work.top, work.bottom)},
      w <= work.right - work.left && h <= work.bottom - work.top};
}

Expectation expected_help(const RECT& frame, const RECT& monitor, const RECT& work, UINT dpi) {
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  const int x = monitor.left + ::MulDiv(FRM_HELP.left, static_cast<int>(dpi), 1440);
  const int y = monitor.top + ::MulDiv(FRM_HELP.top, static_cast<int>(dpi), 1440);
  return {
      {expected_along(x, w, work.left, work.right), expected_along(y, h, work.top, work.bottom)},
      w <= work.right - work.left && h <= work.bottom - work.top};
}

void expect_at(HWND window, const Expectation& e, const RECT& work) {
  const RECT r = frame_of(window);
  EXPECT_EQ(r.left, e.want.x);
  EXPECT_EQ(r.top, e.want.y);
  // Its title bar is always within reach; the whole window wherever it fits.
  EXPECT_GE(r.left, work.left);
  EXPECT_GE(r.top, work.top);
  if (e.fits) {
    EXPECT_LE(r.right, work.right);
    EXPECT_LE(r.bottom, work.bottom);
  }
}

class RulesTest : public ::testing::Test, public test::NiftermFixture {
 protected:
  ~RulesTest() override {
    set_screen_areas(nullptr);
    window.reset();
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void open() {
    window = std::make_unique<MainWindow>();
    window->on_end([] {});
    window->load([this] { set_app_dir(home.dir()); });
  }
  HWND control(const std::string& name) const { return window->built().find(name)->hwnd; }

  std::unique_ptr<MainWindow> window;
};

// ---- where the windows open ----------------------------------------------------------------

TEST_F(RulesTest, BothWindowsOpenInsideWorkAreasOfAnySize) {
  const RECT monitor{0, 0, 1024, 768};
  struct Case {
    const char* what;
    RECT work;
  } cases[] = {
      {"the whole screen", monitor},
      {"below a bar that the help window's place lies under", {0, 200, 1024, 768}},
      {"a narrow work area: the help window moves left", {0, 0, 700, 768}},
      {"a low work area: both move up", {0, 0, 1024, 420}},
      {"smaller than both windows, off the screen's corner", {100, 50, 500, 350}},
      {"smaller than both windows, on the screen's corner", {0, 0, 300, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_screen_areas([&](HWND) { return ScreenAreas{monitor, c.work}; });
    open();
    {
      SCOPED_TRACE("main window");
      expect_at(window->hwnd(), expected_main(frame_of(window->hwnd()), c.work), c.work);
    }
    HelpWindow help(window->hwnd());
    {
      SCOPED_TRACE("help window");
      const RECT r = frame_of(help.hwnd());
      expect_at(help.hwnd(), expected_help(r, monitor, c.work, dpi_of(help.hwnd())), c.work);
    }
  }
}

// The system's own answer: the screen made small by a change of display mode.
class SmallScreenTest : public RulesTest {
 protected:
  ~SmallScreenTest() override { ::ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr); }
  bool screen_of(int width, int height) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    return ::ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_FULLSCREEN, nullptr) ==
           DISP_CHANGE_SUCCESSFUL;
  }
};

TEST_F(SmallScreenTest, TheTitleBarsStayOnTheScreen) {
  for (const SIZE size : {SIZE{800, 600}, SIZE{640, 480}}) {
    SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
    if (!screen_of(size.cx, size.cy)) GTEST_SKIP() << "the display mode cannot be changed";
    open();
    MONITORINFO areas{};
    areas.cbSize = sizeof areas;
    ASSERT_TRUE(
        ::GetMonitorInfoW(::MonitorFromWindow(window->hwnd(), MONITOR_DEFAULTTOPRIMARY), &areas));
    ASSERT_EQ(areas.rcMonitor.right - areas.rcMonitor.left, size.cx);
    ASSERT_EQ(areas.rcMonitor.bottom - areas.rcMonitor.top, size.cy);
    {
      SCOPED_TRACE("main window");
      // At 144 dpi on 800 x 600 the main window is taller than the screen.
      expect_at(window->hwnd(), expected_main(frame_of(window->hwnd()), areas.rcWork),
                areas.rcWork);
    }
    HelpWindow help(window->hwnd());
    {
      SCOPED_TRACE("help window");
      expect_at(
          help.hwnd(),
          expected_help(frame_of(help.hwnd()), areas.rcMonitor, areas.rcWork, dpi_of(help.hwnd())),
          areas.rcWork);
    }
  }
}

}  // namespace
