// The native windows against their tables: every control of both windows as built, overlapping
// controls, the help window's place on the work area.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../test_support.h"
#include "win32/builder.h"
#include "win32/convert.h"
#include "win32/help_window.h"
#include "win32/main_window.h"
#include "win32/placement.h"
#include "win32/program.h"
#include "window/fonts.h"
#include "window/stacking.h"
#include "window/tables.h"
#include "window_fixture.h"

using namespace ui;
using namespace ui::win32;
using namespace wintest;

namespace {

TEST_F(WindowTest, EveryMainControlIsBuiltAsItsTableSays) {
  window = std::make_unique<MainWindow>();
  check_against_table(FRM_MAIN, main(), window->built());
}

// The window's client area as it shows, every control painted.
class Pixels {
 public:
  explicit Pixels(HWND window) {
    ::RedrawWindow(window, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT client{};
    ::GetClientRect(window, &client);
    width_ = client.right;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = client.right;
    bi.bmiHeader.biHeight = -client.bottom;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = ::GetDC(window);
    HDC dc = ::CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    ::BitBlt(dc, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
    ::GdiFlush();
    const auto* first = static_cast<const DWORD*>(bits);
    pixels_.assign(first, first + client.right * client.bottom);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(window, screen);
  }
  DWORD at(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y * width_ + x)] & 0xFFFFFF;
  }

 private:
  int width_ = 0;
  std::vector<DWORD> pixels_;
};

// What `c` draws by itself: the pixels it gives up taken back, and every control over it drawing
// nothing, until the end of the scope.
class DrawnAlone {
 public:
  DrawnAlone(HWND window, const BuiltForm& built, const BuiltControl& c) {
    const int dpi = static_cast<int>(dpi_of(window));
    const ui::Rect mine = place_in_window(FRM_MAIN, *c.def, dpi);
    for (const BuiltControl& other : built.controls()) {
      if (&other == &c || other.def->kind == Kind::Frame) continue;
      const ui::Rect r = place_in_window(FRM_MAIN, *other.def, dpi);
      if (r.right() <= mine.left || mine.right() <= r.left || r.bottom() <= mine.top ||
          mine.bottom() <= r.top)
        continue;
      take(other.hwnd, ::CreateRectRgn(0, 0, 0, 0));
    }
    take(c.hwnd, nullptr);
    pixels.emplace(window);
  }
  ~DrawnAlone() {
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it)
      ::SetWindowRgn(it->first, it->second, TRUE);
  }
  DrawnAlone(const DrawnAlone&) = delete;
  DrawnAlone& operator=(const DrawnAlone&) = delete;

  std::optional<Pixels> pixels;

 private:
  void take(HWND h, HRGN replacement) {
    HRGN now = ::CreateRectRgn(0, 0, 0, 0);
    if (::GetWindowRgn(h, now) == ERROR) {
      ::DeleteObject(now);
      now = nullptr;
    }
    kept_.emplace_back(h, now);
    ::SetWindowRgn(h, replacement, TRUE);
  }
  std::vector<std::pair<HWND, HRGN>> kept_;
};

bool inside(const ui::Rect& r, int x, int y) {
  return x >= r.left && x < r.right() && y >= r.top && y < r.bottom();
}

// Where the window shows something else than `c` draws by itself, among the points of `area`
// that `wanted` picks: how many, and the first.
std::string not_its_own(HWND window, const BuiltForm& built, const BuiltControl& c,
                        const ui::Rect& area, const std::function<bool(int, int)>& wanted) {
  const Pixels shown(window);
  const DrawnAlone alone(window, built, c);
  int checked = 0, wrong = 0;
  std::string first;
  for (int y = area.top; y < area.bottom(); ++y) {
    for (int x = area.left; x < area.right(); ++x) {
      if (!wanted(x, y)) continue;
      ++checked;
      if (shown.at(x, y) == alone.pixels->at(x, y)) continue;
      if (wrong++ == 0) {
        char at[96];
        std::snprintf(at, sizeof at, ", first at (%d,%d): %06lx where it draws %06lx", x, y,
                      static_cast<unsigned long>(shown.at(x, y)),
                      static_cast<unsigned long>(alone.pixels->at(x, y)));
        first = at;
      }
    }
  }
  if (checked == 0) return "no point to look at";
  return wrong == 0 ? std::string()
                    : std::to_string(wrong) + " of " + std::to_string(checked) + first;
}

TEST_F(WindowTest, WhereControlsOverlapTheOneAboveShowsWholeAndTheOtherTheRest) {
  // Which lies above is the core's rule (held by its own tests); here the window must be drawn
  // by it. Among others a label lies beneath every box and button it reaches: スクリプト名
  // reaches over the left edge of txt_script, the box that has the focus at the start.
  open();
  const int dpi = static_cast<int>(dpi_of(main()));
  const std::vector<Overlap> found = overlaps(FRM_MAIN, dpi);
  ASSERT_TRUE(std::any_of(found.begin(), found.end(), [](const Overlap& o) {
    return object_name(*o.beneath) == "Label2(0)" && object_name(*o.above) == "txt_script";
  }));
  const BuiltForm& built = window->built();
  for (const Overlap& o : found) {
    const BuiltControl& above = *built.find(object_name(*o.above));
    SCOPED_TRACE(above.name + " over " + object_name(*o.beneath));
    EXPECT_EQ(not_its_own(main(), built, above, o.shared, [](int, int) { return true; }), "");
    POINT middle{o.shared.left + o.shared.width / 2, o.shared.top + o.shared.height / 2};
    ::ClientToScreen(main(), &middle);
    EXPECT_EQ(::WindowFromPoint(middle), above.hwnd) << "a click there";
  }
  std::set<const ControlDef*> seen;
  for (const Overlap& o : found) {
    if (!seen.insert(o.beneath).second) continue;
    const BuiltControl& beneath = *built.find(object_name(*o.beneath));
    SCOPED_TRACE(beneath.name + " beneath");
    const auto uncovered = [&](int x, int y) {
      for (const Overlap& other : found) {
        if (other.beneath == o.beneath && inside(other.shared, x, y)) return false;
      }
      return true;
    };
    EXPECT_EQ(
        not_its_own(main(), built, beneath, place_in_window(FRM_MAIN, *o.beneath, dpi), uncovered),
        "");
  }
}

TEST_F(WindowTest, EveryHelpControlIsBuiltAsItsTableSays) {
  window = std::make_unique<MainWindow>();
  HelpWindow help(main());
  // The built form of the help window is reached through its children.
  HWND text = ::GetDlgItem(help.hwnd(), control_id(FRM_HELP, "txt_help"));
  ASSERT_NE(text, nullptr);
  const UINT dpi = dpi_of(help.hwnd());
  auto px = [dpi](int twips) { return ::MulDiv(twips, static_cast<int>(dpi), 1440); };
  for (const ControlDef& c : FRM_HELP.controls) {
    SCOPED_TRACE(object_name(c));
    HWND h = ::GetDlgItem(help.hwnd(), control_id(FRM_HELP, object_name(c)));
    ASSERT_NE(h, nullptr);
    RECT r{};
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, help.hwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, px(c.left));
    EXPECT_EQ(r.top, px(c.top));
    EXPECT_EQ(r.right - r.left, px(c.width));
    EXPECT_EQ(r.bottom - r.top, px(c.height));
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(h, GWL_STYLE));
    const Expected e = expected_class(c.kind, c);
    EXPECT_EQ(wintest::class_of(h), e.cls);
    if (c.kind == Kind::MultiLineTextBox) {
      EXPECT_NE(style & ES_MULTILINE, 0u);
      EXPECT_NE(style & WS_VSCROLL, 0u);
      EXPECT_EQ(style & ES_WANTRETURN, 0u);
    } else {
      EXPECT_EQ(style & BS_TYPEMASK, e.type);
      EXPECT_EQ(text_of(h), w(c.text));
    }
  }
  RECT client{};
  ::GetClientRect(help.hwnd(), &client);
  EXPECT_EQ(client.right, px(FRM_HELP.client_width));
  EXPECT_EQ(client.bottom, px(FRM_HELP.client_height));
  EXPECT_EQ(LOWORD(::SendMessageW(help.hwnd(), DM_GETDEFID, 0, 0)),
            control_id(FRM_HELP, "cmd_close"));
}

// Each control's font is of the kind the window layer chooses for its face, as on the Qt face:
// ".lsc" and 「(C) Velmora Software」 ("System") a fixed-pitch gothic like the window's own text.
TEST_F(WindowTest, EveryControlsFontIsOfItsFacesKind) {
  open();
  HelpWindow help(main());
  HDC dc = ::GetDC(main());
  int checked = 0;
  for (const auto& [form, hwnd] :
       {std::pair{&FRM_MAIN, main()}, std::pair{&FRM_HELP, help.hwnd()}}) {
    for (const ControlDef& c : form->controls) {
      const char* face = c.font != nullptr ? c.font : form->font;
      if (face == nullptr || c.kind == Kind::Picture) continue;
      SCOPED_TRACE(object_name(c));
      HWND h = ::GetDlgItem(hwnd, control_id(*form, object_name(c)));
      ASSERT_NE(h, nullptr);
      HGDIOBJ old =
          ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(h, WM_GETFONT, 0, 0)));
      // Of fixed pitch: an "i" as wide as a "W".
      SIZE i{}, wide{};
      ::GetTextExtentPoint32W(dc, L"i", 1, &i);
      ::GetTextExtentPoint32W(dc, L"W", 1, &wide);
      ::SelectObject(dc, old);
      const bool fixed = i.cx == wide.cx;
      EXPECT_EQ(fixed, font_kind(face).pitch == Pitch::fixed) << face;
      ++checked;
    }
  }
  ::ReleaseDC(main(), dc);
  EXPECT_GT(checked, 40);
}

TEST(HelpPosition, StaysWhollyOnTheWorkArea) {
  const RECT monitor{0, 0, 1024, 768};
  struct Case {
    RECT work;
    SIZE outer;
    UINT dpi;
    POINT want;
  } cases[] = {
      {{0, 0, 1024, 740}, {515, 380}, 96, {254, 122}},      // room enough: the table's place
      {{0, 0, 600, 740}, {515, 380}, 96, {85, 122}},        // moved left just enough
      {{0, 0, 1024, 400}, {515, 380}, 96, {254, 20}},       // moved up just enough
      {{100, 150, 1024, 740}, {515, 380}, 96, {254, 150}},  // below a bar at the top
      {{0, 0, 1024, 740}, {770, 570}, 144, {254, 170}},     // at 144 DPI, pushed in both ways
  };
  for (const Case& c : cases) {
    const POINT p = opening_position(FRM_HELP, monitor, c.work, c.outer, c.dpi);
    EXPECT_EQ(p.x, c.want.x) << c.work.right << "x" << c.work.bottom << " @" << c.dpi;
    EXPECT_EQ(p.y, c.want.y) << c.work.right << "x" << c.work.bottom << " @" << c.dpi;
  }
}

}  // namespace
