// The program's icon as Windows takes it: the title bar's and the taskbar's sizes and Explorer's
// larger one each have an image of their own, made from the same pixel map.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "win32/main_window.h"
#include "win32/resource.h"
#include "window_fixture.h"

namespace {

#pragma pack(push, 2)
struct GroupEntry {  // GRPICONDIRENTRY, as the resource compiler writes it
  BYTE width, height, colours, reserved;
  WORD planes, bits;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(Icon, CarriesSixteenThirtyTwoAndFortyEightPixelImages) {
  HMODULE self = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceW(self, MAKEINTRESOURCEW(VSM_IDI_VELMORA),
                                MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_NE(found, nullptr);
  const auto* group = static_cast<const WORD*>(::LockResource(::LoadResource(self, found)));
  ASSERT_NE(group, nullptr);
  const WORD count = group[2];
  const auto* entries = reinterpret_cast<const GroupEntry*>(group + 3);
  std::set<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    EXPECT_EQ(entries[i].width, entries[i].height);
    sizes.insert(entries[i].width);
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 32, 48}));
}

TEST(Icon, TheThirtyTwoPixelImageIsThePixelMapItself) {
  HICON icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr),
                                               MAKEINTRESOURCEW(VSM_IDI_VELMORA), IMAGE_ICON, 32,
                                               32, LR_DEFAULTCOLOR));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(::GetIconInfo(icon, &info));
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 32;
  bi.bmiHeader.biHeight = -32;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  DWORD pixels[32 * 32] = {};
  HDC dc = ::GetDC(nullptr);
  EXPECT_EQ(::GetDIBits(dc, info.hbmColor, 0, 32, pixels, &bi, DIB_RGB_COLORS), 32);
  ::ReleaseDC(nullptr, dc);
  const auto at = [&](int x, int y) { return pixels[y * 32 + x] & 0xFFFFFF; };
  EXPECT_EQ(at(0, 0), 0xFFFFFFu);   // white corner
  EXPECT_EQ(at(2, 1), 0x000000u);   // the paper's black edge
  EXPECT_EQ(at(4, 8), 0x0000FFu);   // the blue V (BGR in a DIB: blue is the low byte)
  EXPECT_EQ(at(4, 24), 0xFF0000u);  // the red rule
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  ::DestroyIcon(icon);
}

int icon_width(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || !::GetIconInfo(icon, &info)) return 0;
  BITMAP bm{};
  ::GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
  if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  return bm.bmWidth;
}

using GetMetricFn = int(WINAPI*)(int, UINT);

// The system's metric for a given DPI (Windows 10 1607 and later, and Wine).
GetMetricFn metric_for_dpi() {
  return reinterpret_cast<GetMetricFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
}

struct IconKind {
  const char* what;
  WPARAM which;
  int metric;
};
constexpr IconKind kIconKinds[] = {{"small", ICON_SMALL, SM_CXSMICON},
                                   {"big", ICON_BIG, SM_CXICON}};

// Under Wine the system's DPI is every window's, so only a DPI that the test gives tells the
// window's from the system's.
TEST(Icon, SizesAreTheSystemsForTheDpiGiven) {
  const GetMetricFn for_dpi = metric_for_dpi();
  if (for_dpi == nullptr) GTEST_SKIP() << "no GetSystemMetricsForDpi: one size for every DPI";
  ASSERT_NE(for_dpi(SM_CXSMICON, 96), for_dpi(SM_CXSMICON, 192));
  for (const IconKind& k : kIconKinds) {
    for (const UINT dpi : {96u, 120u, 144u, 192u, 288u}) {
      SCOPED_TRACE(std::string(k.what) + " at " + std::to_string(dpi));
      EXPECT_EQ(ui::win32::icon_size(k.which, dpi), for_dpi(k.metric, dpi));
    }
  }
  // The resource's own images at 100 % and 150 %.
  EXPECT_EQ(ui::win32::icon_size(ICON_SMALL, 96), 16);
  EXPECT_EQ(ui::win32::icon_size(ICON_BIG, 96), 32);
  EXPECT_EQ(ui::win32::icon_size(ICON_BIG, 144), 48);
}

// The title bar's icon is the resource's small image at the size the system draws it, the
// taskbar's its large one; not one 32-pixel image for both. Again after the window moves to a
// monitor of another DPI.
using wintest::WindowTest;

TEST_F(WindowTest, TheMainWindowsIconsAreTheSystemsSizes) {
  window = std::make_unique<ui::win32::MainWindow>();
  const GetMetricFn for_dpi = metric_for_dpi();
  const UINT dpi = ui::win32::dpi_of(main());
  const auto width_of = [&](WPARAM which) {
    return icon_width(reinterpret_cast<HICON>(::SendMessageW(main(), WM_GETICON, which, 0)));
  };
  for (const IconKind& k : kIconKinds) {
    SCOPED_TRACE(k.what);
    const int want = for_dpi != nullptr ? for_dpi(k.metric, dpi) : ::GetSystemMetrics(k.metric);
    EXPECT_EQ(width_of(k.which), want);
  }
  // 16 pixels at 96 dpi: the resource's own 16-pixel image, not a shrunk one.
  if (dpi == 96) {
    EXPECT_EQ(width_of(ICON_SMALL), 16);
  }
  if (for_dpi == nullptr) return;
  // As the system sends it: the new DPI and the window's rectangle scaled to it.
  UINT at = dpi;
  for (const UINT moved_to : {dpi * 2, dpi}) {
    RECT r{};
    ::GetWindowRect(main(), &r);
    r.right = r.left + MulDiv(r.right - r.left, static_cast<int>(moved_to), static_cast<int>(at));
    r.bottom = r.top + MulDiv(r.bottom - r.top, static_cast<int>(moved_to), static_cast<int>(at));
    ::SendMessageW(main(), WM_DPICHANGED, MAKEWPARAM(moved_to, moved_to),
                   reinterpret_cast<LPARAM>(&r));
    at = moved_to;
    for (const IconKind& k : kIconKinds) {
      SCOPED_TRACE(std::string(k.what) + " after a move to " + std::to_string(moved_to) + " dpi");
      EXPECT_EQ(width_of(k.which), for_dpi(k.metric, moved_to));
    }
  }
}

}  // namespace
