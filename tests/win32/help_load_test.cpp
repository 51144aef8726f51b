// The help window while its text loads: the wait cursor, the keys typed meanwhile dropped (an
// Enter among them, which would close the help the moment it shows), and the keyboard back on
// the main window's control once the help is closed. Keys are posted from inside the load,
// through the hook that runs after each piece of text.

#include <windows.h>

#include <richedit.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../test_support.h"
#include "win32/builder.h"
#include "win32/convert.h"
#include "win32/help_window.h"
#include "window/help.h"
#include "window/tables.h"
#include "window_fixture.h"

namespace fs = std::filesystem;
using namespace ui;
using namespace ui::win32;
using namespace wintest;

namespace {

HCURSOR wait_cursor() { return ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)); }
HCURSOR arrow_cursor() { return ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)); }

// Typing as the keyboard would give it to `target`: the key down, its character, the key up.
void post_typed(HWND target, wchar_t c) {
  const UINT vk = static_cast<UINT>(::VkKeyScanW(c) & 0xFF);
  const UINT scan = ::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
  ::PostMessageW(target, WM_KEYDOWN, vk, down);
  ::PostMessageW(target, WM_CHAR, c, down);
  ::PostMessageW(target, WM_KEYUP, vk, down | (1L << 30) | (1L << 31));
}

class HelpLoadTest : public WindowTest {
 protected:
  HelpLoadTest() { write_ini(nifterm_dir()); }
  ~HelpLoadTest() override { set_help_piece_hook(nullptr); }

  // A help file of `lines` numbered lines; long enough, it goes into the box in many pieces.
  void write_help(int lines) {
    std::ofstream out(home.path() / "TRESKALO.TXT", std::ios::binary);
    for (int i = 0; i < lines; ++i) out << "line " << i << " of the help text\r\n";
  }
  std::wstring help_text() const {
    return wide_shown(
        read_help_text(home.dir() + "TRESKALO.TXT", [](std::string&) { return true; }));
  }
  static HWND box_of(HWND help) { return ::GetDlgItem(help, control_id(FRM_HELP, "txt_help")); }
};

TEST_F(HelpLoadTest, TheWaitCursorShowsWhileTheTextLoadsAndTheOldOneAfter) {
  write_help(20000);  // several pieces, with the pending events run between them
  open();
  ::SetCursor(arrow_cursor());
  int pieces = 0, pieces_waiting = 0;
  set_help_piece_hook([&](HWND) {
    ++pieces;
    if (::GetCursor() == wait_cursor()) ++pieces_waiting;
    // A mouse moving over the windows meanwhile does not take the wait away.
    const LPARAM at = MAKELPARAM(10, 10);
    ::PostMessageW(main(), WM_MOUSEMOVE, 0, at);
    ::PostMessageW(main(), WM_SETCURSOR, reinterpret_cast<WPARAM>(main()),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  });
  HCURSOR when_shown = nullptr;
  Watcher watcher(main(), [&](HWND help) {
    when_shown = ::GetCursor();
    post_key(box_of(help), VK_ESCAPE);
  });
  alt('H');
  ASSERT_TRUE(watcher.found());
  EXPECT_GT(pieces, 1);
  EXPECT_EQ(pieces_waiting, pieces);
  EXPECT_EQ(::GetCursor(), arrow_cursor());
  EXPECT_NE(when_shown, wait_cursor());
}

TEST_F(HelpLoadTest, KeysTypedDuringTheLoadReachNeitherTheHelpNorTheMainWindow) {
  for (const int lines : {5, 20000}) {  // one piece; many, with events run between them
    SCOPED_TRACE(lines);
    write_help(lines);
    open();
    window->set_focus("txt_id");
    const std::wstring id_before = text_of(control("txt_id"));
    set_help_piece_hook([&](HWND help) {
      for (HWND target : {box_of(help), control("txt_id"), ::GetFocus()}) {
        for (wchar_t c : std::wstring(L"abc")) post_typed(target, c);
      }
      // And a key from the keyboard's own queue, as a user types it.
      INPUT in[2] = {};
      in[0].type = in[1].type = INPUT_KEYBOARD;
      in[0].ki.wVk = in[1].ki.wVk = 'X';
      in[1].ki.dwFlags = KEYEVENTF_KEYUP;
      ::SendInput(2, in, sizeof(INPUT));
    });
    std::wstring shown;
    Watcher watcher(main(), [&](HWND help) {
      shown = text_of(box_of(help));
      post_key(box_of(help), VK_ESCAPE);
    });
    alt('H');
    ASSERT_TRUE(watcher.found());
    EXPECT_EQ(shown.substr(0, 12), help_text().substr(0, 12));
    EXPECT_TRUE(shown == help_text()) << "the box holds other text than the file";
    EXPECT_EQ(text_of(control("txt_id")), id_before);
    set_help_piece_hook(nullptr);
    window.reset();
  }
}

// The Enter typed while waiting would be the first thing the shown window gets. Posted after
// it, a thread message marks its place: when the window stays open, its loop takes the mark
// before the watcher's Escape closes it; when the Enter closed it, the mark is still waiting.
TEST_F(HelpLoadTest, AnEnterOrEscapeTypedDuringTheLoadDoesNotCloseTheHelp) {
  constexpr UINT kMark = WM_APP + 7;
  write_help(5);
  open();
  for (const UINT vk : {VK_RETURN, VK_ESCAPE}) {
    SCOPED_TRACE(vk);
    set_help_piece_hook([&](HWND help) {
      post_key(box_of(help), vk);
      post_key(help, vk);
      ::PostThreadMessageW(::GetCurrentThreadId(), kMark, 0, 0);
    });
    Watcher watcher(main(), [&](HWND help) { post_key(box_of(help), VK_ESCAPE); });
    HelpWindow help(main());
    help.run();
    ASSERT_TRUE(watcher.found());
    MSG m;
    EXPECT_FALSE(::PeekMessageW(&m, nullptr, kMark, kMark, PM_REMOVE))
        << "the help was closed before its loop reached what was posted after the key";
    set_help_piece_hook(nullptr);
  }
}

TEST_F(HelpLoadTest, TheControlThatHadTheKeyboardHasItAgainOnceTheHelpIsClosed) {
  write_help(5);
  open();
  struct Case {
    const char* control;
    UINT close_key;  // given to the help box
    bool by_space;   // the help button pressed with Space where Alt+H would be
  };
  // The access key hands the keyboard to the help button before it presses it; a button the
  // user went to and pressed keeps it.
  for (const Case& c : {Case{"txt_id", VK_ESCAPE, false}, Case{"txt_id", VK_RETURN, false},
                        Case{"txt_pass", VK_ESCAPE, false}, Case{"chk_news(3)", VK_RETURN, false},
                        Case{"cmd_go(2)", VK_ESCAPE, true}}) {
    SCOPED_TRACE(std::string(c.control) + " " + std::to_string(c.close_key));
    window->set_focus(c.control);
    ASSERT_EQ(focused(), c.control);
    Watcher watcher(main(), [&](HWND help) { post_key(box_of(help), c.close_key); });
    if (c.by_space) {
      key(VK_SPACE);
    } else {
      alt('H');
    }
    ASSERT_TRUE(watcher.found());
    EXPECT_EQ(focused(), c.control);
    EXPECT_EQ(::GetActiveWindow(), main());
    // And it takes what is typed next.
    if (std::string(c.control) == "txt_id") {
      window->set_text("txt_id", "");
      type(L"z");
      EXPECT_EQ(text_of(control("txt_id")), L"z");
    }
  }
}

// The box a long help goes into slice by slice keeps it as the file has it, each slice after
// the last, and gives a selection across lines back by copy, every line ending in CR LF.
TEST_F(HelpLoadTest, ALongHelpIsInTheBoxInOrderAndASelectionCopiesWithItsLineBreaks) {
  write_help(40000);
  int fills = 0;
  set_help_piece_hook([&](HWND) { ++fills; });
  HelpWindow help(nullptr);
  help.load();
  HWND box = box_of(help.hwnd());
  const std::wstring want = help_text();
  EXPECT_GT(fills, 5);
  EXPECT_EQ(text_of(box), want);
  // The caret at the start, nothing selected.
  DWORD from = 1, to = 1;
  ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 0u);

  // Lines 2 to 4 whole: the box counts a line break as one character.
  const std::wstring first = L"line 0 of the help text\r\n";
  const std::wstring line = L"line 1 of the help text\r\n";
  const auto start = static_cast<LONG>(first.size() - 1 + line.size() - 1);
  CHARRANGE range{start, start + 3 * static_cast<LONG>(line.size() - 1)};
  ::SendMessageW(box, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  ::CloseClipboard();
  ::SendMessageW(box, WM_COPY, 0, 0);
  std::wstring copied;
  ASSERT_TRUE(::OpenClipboard(nullptr));
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT); data != nullptr) {
    copied = static_cast<const wchar_t*>(::GlobalLock(data));
    ::GlobalUnlock(data);
  }
  ::CloseClipboard();
  EXPECT_EQ(copied,
            L"line 2 of the help text\r\nline 3 of the help text\r\n"
            L"line 4 of the help text\r\n");
}

}  // namespace
