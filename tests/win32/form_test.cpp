// The native windows against their tables: every control of both windows as built, overlapping
// controls, the help window's place on the work area.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../test_support.h"
#include "win32/builder.h"
#include "win32/convert.h"
#include "win32/help_window.h"
#include "win32/main_window.h"
#include "win32/placement.h"
#include "win32/program.h"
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

TEST_F(WindowTest, WhereControlsOverlapTheLaterOneShows) {
  window = std::make_unique<MainWindow>();
  const UINT dpi = dpi_of(main());
  int overlaps = 0;
  for (const ControlDef& a : FRM_MAIN.controls) {
    for (const ControlDef& b : FRM_MAIN.controls) {
      if (&b <= &a || a.kind == Kind::Frame || b.kind == Kind::Frame || !b.visible) continue;
      const RECT ra = control_rect(FRM_MAIN, a, dpi), rb = control_rect(FRM_MAIN, b, dpi);
      RECT shared{};
      if (!::IntersectRect(&shared, &ra, &rb)) continue;
      SCOPED_TRACE(object_name(a) + " under " + object_name(b));
      ++overlaps;
      HRGN region = ::CreateRectRgn(0, 0, 0, 0);
      ASSERT_NE(::GetWindowRgn(control(object_name(a)), region), ERROR);
      EXPECT_FALSE(::PtInRegion(region, shared.left - ra.left, shared.top - ra.top));
      EXPECT_TRUE(::PtInRegion(region, 0, 0) || ::PtInRegion(region, ra.right - ra.left - 1, 0));
      ::DeleteObject(region);
    }
  }
  EXPECT_GT(overlaps, 0);  // opt_midoku(0) reaches under opt_midoku(1), Label2(3) under txt_pass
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
