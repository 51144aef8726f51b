// A real message box, owned by the main window.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "../test_support.h"
#include "win32/convert.h"
#include "win32/dialogs.h"
#include "win32/main_window.h"
#include "window_fixture.h"

using namespace ui;
using namespace ui::win32;
using test::sj;
using namespace wintest;

namespace {

// Clicks the picture in the main window and lets the answer come up as a real modal box, which a
// Watcher reads and closes with OK.
TEST_F(WindowTest, ARealMessageBoxIsOwnedByTheMainWindow) {
  open();
  install_message_box([this] { return main(); });
  std::wstring title, text;
  wintest::Watcher watcher(main(), [&](HWND box) {
    title = text_of(box);
    text = text_of(::GetDlgItem(box, 0xFFFF));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  // The mouse messages are posted, not sent, so the box opens inside pump(), when the watcher is
  // already in place.
  HWND image = control("Image1");
  ::PostMessageW(image, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  ::PostMessageW(image, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  pump();
  ASSERT_TRUE(watcher.found());
  EXPECT_EQ(title, L"Velmora Script Maker");
  EXPECT_EQ(text, wide_shown(sj(u8"困ったときはVelmoraシリーズを！")));
}

}  // namespace
