// The rules of the window layer as the native windows show them: where the windows open on a
// work area of any size (through the face's seam and through a real change of the screen), and
// the Nifterm folder on one line with its end in view and the whole as a tooltip.

#include <windows.h>

#include <commctrl.h>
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
#include "win32/path_label.h"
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

// ---- the Nifterm folder --------------------------------------------------------------------

int width_in(HWND label, const std::wstring& text) {
  HDC dc = ::GetDC(label);
  HGDIOBJ old =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(label, dc);
  return extent.cx;
}

// Whether a path fits, and how much of its end does, is the label's font's to say: every
// expectation comes from measuring in it, never from a count of characters one face gives.
TEST_F(RulesTest, ALongNiftermFolderShowsItsEndOnOneLine) {
  open();
  HWND label = control("lbl_nifterm");
  RECT client{};
  ::GetClientRect(label, &client);
  const std::string paths[] = {
      sj(u8"C:\\Program Files\\通信ソフト\\ソフト表\\Nifterm Ver3\\"),
      "C:\\NIF\\",
      sj(u8"C:\\Program Files\\通信ソフト\\ソフト表\\表計算ソフトの入ったとても長いフォルダ\\"),
  };
  // Both ways are tried: the short path fits whole, the longest does not.
  ASSERT_LE(width_in(label, wide_shown(paths[1])), client.right);
  ASSERT_GT(width_in(label, wide_shown(paths[2])), client.right);

  std::wstring shown;
  auto expect_shown = [&](const std::string& path) {
    const std::wstring full = wide_shown(path);
    window->set_text("lbl_nifterm", path);
    // The window keeps the whole path, for the window logic and a screen reader.
    EXPECT_EQ(window->text("lbl_nifterm"), path);
    EXPECT_EQ(text_of(label), full);
    shown = path_label_shown(label);
    if (width_in(label, full) <= client.right) {
      EXPECT_EQ(shown, full);
      return;
    }
    ASSERT_GT(shown.size(), 1u) << "not even the last character shown";
    ASSERT_EQ(shown[0], L'\u2026');
    const std::wstring tail = shown.substr(1);
    ASSERT_LT(tail.size(), full.size());
    EXPECT_TRUE(full.ends_with(tail)) << "not the path's end after the ellipsis";
    EXPECT_LE(width_in(label, shown), client.right);
    // The longest tail that fits: one character more would not.
    EXPECT_GT(width_in(label, L"\u2026" + full.substr(full.size() - tail.size() - 1)),
              client.right);
  };
  std::wstring first_shown;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    expect_shown(path);
    if (first_shown.empty()) first_shown = shown;
  }
  // A path set after a longer one is measured anew, not cut as the longer one was.
  SCOPED_TRACE("again " + paths[0]);
  expect_shown(paths[0]);
  EXPECT_EQ(shown, first_shown);
}

// What the label draws, read back from a bitmap: text on the first line only, reaching its
// right part, where the end of the path is.
TEST_F(RulesTest, TheLabelDrawsOneLineThatEndsAtItsRightPart) {
  open();
  HWND label = control("lbl_nifterm");
  const std::string path = sj(u8"C:\\Program Files\\通信ソフト\\ソフト表\\Nifterm Ver3\\");
  window->set_text("lbl_nifterm", path);
  RECT client{};
  ::GetClientRect(label, &client);
  const int w = client.right, h = client.bottom;
  // Cut to the longest end that fits, the text reaches to within a character of the right.
  ASSERT_GT(width_in(label, wide_shown(path)), w) << "the path fits whole in this font";
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  ::SendMessageW(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  ::GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  const std::uint32_t background = pixels[0];
  int lowest = -1, rightmost = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (pixels[y * w + x] == background) continue;
      lowest = std::max(lowest, y);
      rightmost = std::max(rightmost, x);
    }
  }
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);

  HDC screen = ::GetDC(label);
  HGDIOBJ font =
      ::SelectObject(screen, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  ::GetTextMetricsW(screen, &tm);
  ::SelectObject(screen, font);
  ::ReleaseDC(label, screen);
  // Room for part of a second line, which a wrapping label would use.
  ASSERT_GT(h, tm.tmHeight + tm.tmHeight / 2);
  ASSERT_GE(lowest, 0) << "nothing drawn";
  EXPECT_LT(lowest, tm.tmHeight);
  EXPECT_GT(rightmost, w * 3 / 4);
}

// The tooltip window owned by `owner` that has `control` as its tool, or nullptr.
HWND tooltip_of(HWND owner, HWND control) {
  struct Search {
    HWND owner, control;
    HWND found = nullptr;
  } search{owner, control};
  ::EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        wchar_t cls[64] = {};
        ::GetClassNameW(w, cls, 64);
        if (::GetWindow(w, GW_OWNER) != s->owner || std::wstring(cls) != TOOLTIPS_CLASSW) {
          return TRUE;
        }
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = s->owner;
        tool.uId = reinterpret_cast<UINT_PTR>(s->control);
        if (::SendMessageW(w, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)) == 0) {
          return TRUE;
        }
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST_F(RulesTest, TheWholeFolderIsTheLabelsTooltip) {
  open();
  HWND label = control("lbl_nifterm");
  HWND tip = tooltip_of(window->hwnd(), label);
  ASSERT_NE(tip, nullptr);
  // The label answers the mouse, so the tooltip sees it come.
  EXPECT_NE(::GetWindowLongPtrW(label, GWL_STYLE) & SS_NOTIFY, 0);
  for (const std::string& path :
       {sj(u8"C:\\Program Files\\通信ソフト\\ソフト表\\Nifterm Ver3\\"), std::string("C:\\N\\")}) {
    SCOPED_TRACE(path);
    window->set_text("lbl_nifterm", path);
    wchar_t text[512] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window->hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(label);
    tool.lpszText = text;
    ::SendMessageW(tip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(text), wide_shown(path));
    wchar_t again[512] = {};
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.lpszText = again;
    info.hwnd = window->hwnd();
    info.uId = reinterpret_cast<UINT_PTR>(label);
    ASSERT_TRUE(::SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(info.uFlags & (TTF_SUBCLASS | TTF_IDISHWND), UINT{TTF_SUBCLASS | TTF_IDISHWND});
  }
}

}  // namespace
