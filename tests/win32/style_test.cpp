// Visual styles and the table's colours: a themed check box or option button draws its caption
// black whatever WM_CTLCOLORSTATIC says, so the coloured ones draw themselves at NM_CUSTOMDRAW.
// Wine's own themed drawing keeps the colour, so the custom drawing is asked for directly here,
// into a bitmap, as the button asks for it while it paints.

#include <windows.h>

#include <commctrl.h>
#include <uxtheme.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "win32/main_window.h"
#include "window/tables.h"
#include "window_fixture.h"

using namespace ui;
using namespace ui::win32;
using namespace wintest;

namespace {

constexpr COLORREF kUntouched = RGB(0x80, 0x80, 0x80);

// A bitmap of the control's size, grey, that the window's NM_CUSTOMDRAW answer draws into.
struct Canvas {
  explicit Canvas(HWND control) {
    RECT r{};
    ::GetClientRect(control, &r);
    width = r.right;
    height = r.bottom;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    dc = ::CreateCompatibleDC(nullptr);
    bitmap =
        ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    old = ::SelectObject(dc, bitmap);
    HBRUSH grey = ::CreateSolidBrush(kUntouched);
    ::FillRect(dc, &r, grey);
    ::DeleteObject(grey);
  }
  ~Canvas() {
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
  COLORREF at(int x, int y) const {
    ::GdiFlush();
    const DWORD p = bits[y * width + x];  // BGR in a DIB
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // How many pixels right of `from_x` have the colour.
  int count(COLORREF colour, int from_x) const {
    int n = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = from_x; x < width; ++x) n += at(x, y) == colour ? 1 : 0;
    }
    return n;
  }
  int width = 0, height = 0;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  DWORD* bits = nullptr;
};

// What the main window answers to the button's first custom-draw question, drawing into `on`.
LRESULT ask_custom_draw(HWND window, HWND control, const Canvas& on, UINT item_state = 0) {
  NMCUSTOMDRAW draw{};
  draw.hdr.hwndFrom = control;
  draw.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(control));
  draw.hdr.code = NM_CUSTOMDRAW;
  draw.dwDrawStage = CDDS_PREPAINT;
  draw.hdc = on.dc;
  draw.rc = {0, 0, on.width, on.height};
  draw.uItemState = item_state;
  ::SetWindowLongPtrW(window, DWLP_MSGRESULT, -1);
  ::SendMessageW(window, WM_NOTIFY, draw.hdr.idFrom, reinterpret_cast<LPARAM>(&draw));
  return ::GetWindowLongPtrW(window, DWLP_MSGRESULT);
}

COLORREF colorref(Rgb c) { return RGB(c.r, c.g, c.b); }

TEST_F(WindowTest, ThemedCheckBoxesAndOptionButtonsDrawTheirCaptionInTheTablesColour) {
  open();
  ASSERT_TRUE(::IsAppThemed()) << "the run has no visual styles to test against";
  int coloured = 0;
  for (const ControlDef& c : FRM_MAIN.controls) {
    if (c.kind != Kind::CheckBox && c.kind != Kind::OptionButton) continue;
    const std::string name = object_name(c);
    SCOPED_TRACE(name);
    HWND h = control(name);
    ASSERT_NE(::GetWindowTheme(h), nullptr);  // themed, as on Windows with the manifest
    Canvas canvas(h);
    const LRESULT answer = ask_custom_draw(main(), h, canvas);
    if (!c.fore) {
      // The others keep their own themed drawing.
      EXPECT_EQ(answer, CDRF_DODEFAULT);
      EXPECT_EQ(canvas.count(kUntouched, 0), canvas.width * canvas.height);
      continue;
    }
    ++coloured;
    EXPECT_EQ(answer, CDRF_SKIPDEFAULT);
    // The caption lies right of the box, which is no wider than the control is high.
    const int caption_x = canvas.height;
    EXPECT_GT(canvas.count(colorref(*c.fore), caption_x), 10) << "caption in the table's colour";
    EXPECT_EQ(canvas.count(RGB(0, 0, 0), caption_x), 0) << "no black caption";
    EXPECT_EQ(canvas.count(kUntouched, 0), 0) << "the whole control drawn";
    EXPECT_EQ(canvas.at(canvas.width - 1, 0), colorref(FRM_MAIN.back.value_or(kWhite)));
  }
  EXPECT_EQ(coloured, 2);  // chk_midoku blue, chk_mn150 red
}

TEST_F(WindowTest, ACustomDrawnCaptionGreysWhenDisabledAndShowsTheFocus) {
  open();
  HWND h = control("chk_midoku");
  ASSERT_NE(::GetWindowTheme(h), nullptr);
  const COLORREF blue = RGB(0, 0, 255);
  struct Case {
    const char* what;
    bool enabled;
    UINT item_state;
    COLORREF caption;
    COLORREF absent;
  };
  const std::vector<Case> cases = {
      {"enabled", true, 0, blue, ::GetSysColor(COLOR_GRAYTEXT)},
      {"disabled", false, 0, ::GetSysColor(COLOR_GRAYTEXT), blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::EnableWindow(h, c.enabled);
    Canvas canvas(h);
    EXPECT_EQ(ask_custom_draw(main(), h, canvas, c.item_state), CDRF_SKIPDEFAULT);
    EXPECT_GT(canvas.count(c.caption, canvas.height), 10);
    EXPECT_EQ(canvas.count(c.absent, canvas.height), 0);
  }
  ::EnableWindow(h, TRUE);
  // The focus is drawn as a dotted frame round the caption: the frame's pixels differ from the
  // unfocused drawing outside the caption's letters.
  ::SendMessageW(h, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  Canvas plain(h), focused(h);
  ask_custom_draw(main(), h, plain);
  ask_custom_draw(main(), h, focused, CDIS_FOCUS);
  int differing = 0;
  for (int y = 0; y < plain.height; ++y) {
    for (int x = 0; x < plain.width; ++x) differing += plain.at(x, y) != focused.at(x, y) ? 1 : 0;
  }
  EXPECT_GT(differing, 20);
}

// The button's own painting (here into a bitmap, through WM_PRINTCLIENT) asks for the custom
// drawing and shows exactly it.
TEST_F(WindowTest, TheButtonsOwnPaintingShowsTheCustomDrawnCaption) {
  open();
  for (const char* name : {"chk_midoku", "chk_mn150"}) {
    SCOPED_TRACE(name);
    HWND h = control(name);
    Canvas asked(h), painted(h);
    ask_custom_draw(main(), h, asked);
    ::SendMessageW(h, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(painted.dc),
                   PRF_CLIENT | PRF_ERASEBKGND);
    int differing = 0;
    for (int y = 0; y < asked.height; ++y) {
      for (int x = 0; x < asked.width; ++x) differing += asked.at(x, y) != painted.at(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(painted.count(kUntouched, 0), 0);
  }
}

}  // namespace
