// Visual styles and the table's colours: a themed check box or option button draws its caption
// black whatever WM_CTLCOLORSTATIC says, so the coloured ones draw themselves at NM_CUSTOMDRAW.
// Wine's own themed drawing keeps the colour, so the custom drawing is asked for directly here,
// into a bitmap, as the button asks for it while it paints.

#include <windows.h>

#include <commctrl.h>
#include <uxtheme.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win32/colours.h"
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
  // The pixels right of `from_x` other than `back`: those of text in `ink`, its smoothed edges
  // included (each channel between the background's and the ink's, whatever the face), and
  // those of any other colour.
  struct Ink {
    int in_colour = 0, other = 0;
  };
  Ink ink(COLORREF colour, COLORREF back, int from_x) const {
    auto between = [](BYTE v, BYTE a, BYTE b) {
      return v >= std::min(a, b) && v <= std::max(a, b);
    };
    Ink n;
    for (int y = 0; y < height; ++y) {
      for (int x = from_x; x < width; ++x) {
        const COLORREF p = at(x, y);
        if (p == back) continue;
        const bool blend = between(GetRValue(p), GetRValue(back), GetRValue(colour)) &&
                           between(GetGValue(p), GetGValue(back), GetGValue(colour)) &&
                           between(GetBValue(p), GetBValue(back), GetBValue(colour));
        ++(blend ? n.in_colour : n.other);
      }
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
  const COLORREF back = colorref(FRM_MAIN.back.value_or(kWhite));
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
    const Canvas::Ink caption = canvas.ink(colorref(*c.fore), back, caption_x);
    EXPECT_GT(caption.in_colour, 10) << "caption in the table's colour";
    EXPECT_EQ(caption.other, 0) << "ink of another colour, such as a black caption";
    EXPECT_EQ(canvas.count(kUntouched, 0), 0) << "the whole control drawn";
    EXPECT_EQ(canvas.at(canvas.width - 1, 0), back);
  }
  EXPECT_EQ(coloured, 2);  // chk_midoku blue, chk_mn150 red
}

TEST_F(WindowTest, ACustomDrawnCaptionGreysWhenDisabledAndShowsTheFocus) {
  open();
  HWND h = control("chk_midoku");
  ASSERT_NE(::GetWindowTheme(h), nullptr);
  const COLORREF back = colorref(FRM_MAIN.back.value_or(kWhite));
  struct Case {
    const char* what;
    bool enabled;
    COLORREF caption;
  };
  const std::vector<Case> cases = {
      {"enabled", true, RGB(0, 0, 255)},
      {"disabled", false, ::GetSysColor(COLOR_GRAYTEXT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::EnableWindow(h, c.enabled);
    Canvas canvas(h);
    EXPECT_EQ(ask_custom_draw(main(), h, canvas), CDRF_SKIPDEFAULT);
    // Blue where enabled, grey where not, and no ink of the other state's colour.
    const Canvas::Ink caption = canvas.ink(c.caption, back, canvas.height);
    EXPECT_GT(caption.in_colour, 10);
    EXPECT_EQ(caption.other, 0);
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

double luminance(COLORREF c) {
  auto channel = [](BYTE v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) +
         0.0722 * channel(GetBValue(c));
}

// WCAG's contrast ratio.
double contrast(COLORREF a, COLORREF b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A high-contrast scheme for the test's length: white and yellow on black, and the setting on
// (through the stand-in: Wine refuses SPI_SETHIGHCONTRAST and always answers off).
class HighContrast {
 public:
  HighContrast() {
    for (std::size_t i = 0; i < kElements.size(); ++i) saved_[i] = ::GetSysColor(kElements[i]);
    const std::array<COLORREF, 6> scheme{RGB(0, 0, 0),       RGB(0, 0, 0),   RGB(255, 255, 255),
                                         RGB(255, 255, 255), RGB(0, 255, 0), RGB(0, 0, 0)};
    ::SetSysColors(static_cast<int>(kElements.size()), kElements.data(), scheme.data());
    set_high_contrast_for_test(true);
  }
  ~HighContrast() {
    set_high_contrast_for_test(std::nullopt);
    ::SetSysColors(static_cast<int>(kElements.size()), kElements.data(), saved_.data());
  }
  HighContrast(const HighContrast&) = delete;
  HighContrast& operator=(const HighContrast&) = delete;

 private:
  static constexpr std::array<int, 6> kElements{COLOR_3DFACE,  COLOR_WINDOW,   COLOR_WINDOWTEXT,
                                                COLOR_BTNTEXT, COLOR_GRAYTEXT, COLOR_WINDOWFRAME};
  std::array<COLORREF, 6> saved_{};
};

TEST_F(WindowTest, UnderHighContrastEveryCaptionKeepsTheSystemsColours) {
  const HighContrast scheme;
  open();
  const COLORREF face = ::GetSysColor(COLOR_3DFACE);
  ASSERT_EQ(face, RGB(0, 0, 0)) << "the scheme did not take";
  {
    SCOPED_TRACE("the window's ground");
    Canvas ground(main());
    auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(main(), WM_CTLCOLORDLG,
                                                         reinterpret_cast<WPARAM>(ground.dc),
                                                         reinterpret_cast<LPARAM>(main())));
    RECT r{0, 0, ground.width, ground.height};
    ::FillRect(ground.dc, &r, brush != nullptr ? brush : ::GetSysColorBrush(COLOR_3DFACE));
    EXPECT_EQ(ground.at(0, 0), face);
  }
  for (const ControlDef& c : FRM_MAIN.controls) {
    const bool caption = c.kind == Kind::Label || c.kind == Kind::CheckBox ||
                         c.kind == Kind::OptionButton || c.kind == Kind::Frame;
    if (!caption || !c.visible || c.border || *c.text == '\0') continue;
    const std::string name = object_name(c);
    SCOPED_TRACE(name);
    HWND h = control(name);
    Canvas canvas(h);
    if (c.kind == Kind::CheckBox || c.kind == Kind::OptionButton) {
      // No custom drawing: the system draws the caption, in its own colours.
      EXPECT_EQ(ask_custom_draw(main(), h, canvas), CDRF_DODEFAULT);
      EXPECT_EQ(canvas.count(kUntouched, 0), canvas.width * canvas.height);
    }
    ::SendMessageW(h, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc),
                   PRF_CLIENT | PRF_ERASEBKGND);
    const COLORREF ground = canvas.at(canvas.width - 1, canvas.height - 1);
    if (c.kind != Kind::Frame) {
      EXPECT_EQ(ground, face);
    }
    double best = 0;
    int table_coloured = 0;
    for (int y = 0; y < canvas.height; ++y) {
      for (int x = c.kind == Kind::Label ? 0 : canvas.height; x < canvas.width; ++x) {
        const COLORREF p = canvas.at(x, y);
        best = std::max(best, contrast(p, ground));
        if (c.fore && p == colorref(*c.fore)) ++table_coloured;
      }
    }
    EXPECT_EQ(table_coloured, 0) << "a pixel in the table's colour";
    EXPECT_GE(best, 4.5) << "the caption's contrast";
  }
}

}  // namespace
