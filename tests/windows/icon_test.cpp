// The program's icon as Windows takes it: the title bar's and the taskbar's sizes and Explorer's
// larger one each have an image of their own, made from the same pixel map.

#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "win32/resource.h"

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

}  // namespace
