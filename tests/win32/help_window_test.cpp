// The help window: modal, filled from the help file, closed by Enter from its box.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../test_support.h"
#include "win32/builder.h"
#include "win32/convert.h"
#include "win32/help_window.h"
#include "win32/placement.h"
#include "win32/program.h"
#include "window/help.h"
#include "window/tables.h"
#include "window_fixture.h"

namespace fs = std::filesystem;
using namespace ui;
using namespace ui::win32;
using namespace wintest;

namespace {

TEST_F(WindowTest, TheHelpWindowIsModalFilledAndClosedByEnterFromItsBox) {
  write_ini(nifterm_dir());
  fs::copy_file(fs::path(VSM_SOURCE_DIR) / "resources/TRESKALO.TXT", home.path() / "TRESKALO.TXT");
  open();
  const std::string help_text =
      read_help_text(home.dir() + "TRESKALO.TXT", [](std::string&) { return true; });
  bool owner_enabled = true;
  HWND focus_then = nullptr, help_box = nullptr;
  std::size_t length = 0;
  RECT place{};
  std::wstring title;
  const DWORD thread = ::GetCurrentThreadId();
  wintest::Watcher watcher(main(), [&](HWND help) {
    title = text_of(help);
    owner_enabled = ::IsWindowEnabled(main()) != FALSE;
    help_box = ::GetDlgItem(help, control_id(FRM_HELP, "txt_help"));
    length = static_cast<std::size_t>(::GetWindowTextLengthW(help_box));
    ::GetWindowRect(help, &place);
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    ::GetGUIThreadInfo(thread, &gui);
    focus_then = gui.hwndFocus;
    post_key(help_box, VK_RETURN);
  });
  alt('H');
  ASSERT_TRUE(watcher.found());
  EXPECT_EQ(title, w(FRM_HELP.caption));
  EXPECT_FALSE(owner_enabled);
  EXPECT_EQ(focus_then, help_box);
  EXPECT_EQ(length, wide_shown(help_text).size());
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ::GetMonitorInfoW(::MonitorFromWindow(main(), MONITOR_DEFAULTTOPRIMARY), &info);
  const POINT want =
      opening_position(FRM_HELP, info.rcMonitor, info.rcWork,
                       {place.right - place.left, place.bottom - place.top}, dpi_of(main()));
  EXPECT_EQ(place.left, want.x);
  EXPECT_EQ(place.top, want.y);
  // Back in the main window, which takes input again.
  EXPECT_TRUE(::IsWindowEnabled(main()));
  EXPECT_EQ(wintest::owned_dialog(main()), nullptr);
  EXPECT_EQ(quits, 0);
}

// The box takes its text as a C string: a NUL of the file must not end what it shows, nor a
// DOS editor's final Ctrl-Z show as a character.
TEST_F(WindowTest, TheHelpBoxShowsEveryLineOfAFileWithANulAndAFinalCtrlZ) {
  write_ini(nifterm_dir());
  test::write_file(home.path() / "TRESKALO.TXT", std::string("a\0b\r\nc\r\n\x1A", 9));
  open();
  std::wstring shown;
  wintest::Watcher watcher(main(), [&](HWND help) {
    const HWND box = ::GetDlgItem(help, control_id(FRM_HELP, "txt_help"));
    shown = text_of(box);
    post_key(box, VK_RETURN);
  });
  alt('H');
  ASSERT_TRUE(watcher.found());
  EXPECT_EQ(shown, L"a b\r\nc\r\n");
}

}  // namespace
