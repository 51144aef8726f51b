// The main window in use: the values behind its controls, the keyboard through the dialog
// manager, and the runs a user makes.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "settings/text.h"
#include "win32/convert.h"
#include "win32/dialogs.h"
#include "win32/main_window.h"
#include "window/tables.h"
#include "window_fixture.h"

namespace fs = std::filesystem;
using namespace ui;
using namespace ui::win32;
using test::sj;
using namespace wintest;

namespace {

// Drives the main window through Win32 messages and key presses, then compares three things: what
// the window reports through value() and text(), what the controls themselves hold, and what
// reaches the settings and script files. The window takes its contents from the settings when it
// opens, so a test that needs a Nifterm directory calls write_ini() before open(). Messages and
// requests to end are gathered by the fixture in messages, end_requests and quits, which the tests
// read after the action. Settings is shared by successive windows, so a test that plays a second
// start has to clear it.
TEST_F(WindowTest, CheckBoxesShowOtherValuesGreyedAndClicksGiveZeroOrOne) {
  window = std::make_unique<MainWindow>();
  HWND box = control("chk_news(2)");
  window->set_value("chk_news(2)", 2);
  EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  EXPECT_EQ(window->value("chk_news(2)"), 2);
  // The box starts at 2, so the first click gives 0, the second 1 and the third 0 again. Clicking
  // does not bring the greyed state back.
  const double after_clicks[] = {0, 1, 0};
  for (double want : after_clicks) {
    ::SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_EQ(window->value("chk_news(2)"), want);
  }
  // Setting one option button has to clear its neighbour and move WS_TABSTOP to the selected one.
  // The dialog manager stops where that style is, so a stale style would send Tab to the wrong
  // button of the group.
  window->set_value("opt_type(1)", 1);
  EXPECT_EQ(window->value("opt_type(0)"), 0);
  EXPECT_EQ(window->value("opt_type(1)"), 1);
  EXPECT_EQ(::GetWindowLongPtrW(control("opt_type(1)"), GWL_STYLE) & WS_TABSTOP, WS_TABSTOP);
  EXPECT_EQ(::GetWindowLongPtrW(control("opt_type(0)"), GWL_STYLE) & WS_TABSTOP, 0);
}

TEST_F(WindowTest, TextsSetByTheProgramComeBackByteForByte) {
  window = std::make_unique<MainWindow>();
  const std::string cases[] = {"", "AB", sj(u8"表ソ"), "A\x81", "\xFF\xFE", "ABCDEFGHIJKL"};
  for (const std::string& bytes : cases) {
    window->set_text("txt_id", bytes);
    EXPECT_EQ(window->text("txt_id"), bytes);
    // Shown as it is, U+FFFD for a byte that forms no character: no edit of the user's, judged.
    EXPECT_EQ(text_of(control("txt_id")), wide_of(platform::cp932_to_utf16_shown(bytes)));
    window->set_text("lbl_nifterm", bytes);
    EXPECT_EQ(window->text("lbl_nifterm"), bytes);
  }
  // Longer than the typing limit: shown whole.
  EXPECT_EQ(text_of(control("txt_id")), L"ABCDEFGHIJKL");
  // Longer than a box holds unless told otherwise (32767 characters), with a limit and without.
  const std::string long_value(40000, 'p');
  for (const char* name : {"txt_id", "txt_pass"}) {
    window->set_text(name, long_value);
    EXPECT_EQ(window->text(name), long_value) << name;
    EXPECT_EQ(text_of(control(name)).size(), long_value.size()) << name;
  }
  pump();
  EXPECT_TRUE(messages.empty()) << platform::cp932_to_utf8_shown(messages.front());
  // Once the user edits it, the box's own text counts.
  window->set_text("txt_id", "A\x81");
  ::SendMessageW(control("txt_id"), EM_SETSEL, 0, -1);
  ::SendMessageW(control("txt_id"), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"XY"));
  EXPECT_EQ(window->text("txt_id"), "XY");
}

TEST_F(WindowTest, TabFollowsTheTableWithOneStopPerOptionGroupAndWraps) {
  write_ini(nifterm_dir());
  open();
  std::vector<std::string> want;
  std::vector<const ControlDef*> stops;
  for (const ControlDef& c : FRM_MAIN.controls) {
    // The bordered label, the Nifterm folder, is a stop too, for a screen reader.
    const bool focusable = c.kind == Kind::TextBox || c.kind == Kind::CheckBox ||
                           c.kind == Kind::OptionButton || c.kind == Kind::Button ||
                           (c.kind == Kind::Label && c.border);
    if (focusable && c.visible && !c.disabled) stops.push_back(&c);
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [](auto* a, auto* b) { return a->tab_index < b->tab_index; });
  for (const ControlDef* c : stops) {
    // Of an option group only the selected button, as the settings left it.
    if (c->kind == Kind::OptionButton && window->value(object_name(*c)) == 0) continue;
    want.push_back(object_name(*c));
  }
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(focused(), want.front());
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < want.size(); ++i) {
    key(VK_TAB);
    seen.push_back(focused());
  }
  std::vector<std::string> rotated(want.begin() + 1, want.end());
  rotated.push_back(want.front());
  EXPECT_EQ(seen, rotated);
}

// Each check of an option button and each text put in a box costs a start milliseconds under
// Wine: loading the settings touches only the controls whose state they change.
TEST_F(WindowTest, LoadingTheSettingsChangesOnlyTheOptionsAndBoxesTheyChange) {
  struct Case {
    const char* lines;
    std::vector<std::string> changed;  // the option buttons and boxes the load changes
    std::vector<std::string> selected;
  };
  const Case cases[] = {
      // The count is shown as Str gives it, " 1", so its box changes whatever the file says.
      {"", {"txt_midoku"}, {"opt_type(0)", "opt_midoku(1)"}},
      {"SCRIPTTYPE = 1\r\nMIDOKU = 0\r\nSCRIPTNAME = other\r\nMIDOKUNUM = 20\r\n",
       {"opt_type(0)", "opt_type(1)", "opt_midoku(0)", "opt_midoku(1)", "txt_script", "txt_midoku"},
       {"opt_type(1)", "opt_midoku(0)"}},
      {"SCRIPTTYPE = 1\r\nSCRIPTNAME = osterlin\r\nMIDOKUNUM = 1\r\n",
       {"opt_type(0)", "opt_type(1)", "txt_midoku"},
       {"opt_type(1)", "opt_midoku(1)"}},
  };
  struct Seen {
    std::map<HWND, int> checks, restyles, texts;
  };
  auto count = [](HWND h, UINT message, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    auto& seen = *reinterpret_cast<Seen*>(data);
    if (message == BM_SETCHECK) ++seen.checks[h];
    if (message == WM_STYLECHANGED && wp == static_cast<WPARAM>(GWL_STYLE)) ++seen.restyles[h];
    if (message == WM_SETTEXT) ++seen.texts[h];
    return ::DefSubclassProc(h, message, wp, lp);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    test::write_file(ini(), "NIFTERM = " + nifterm_dir() + "\r\n" + c.lines);
    Settings = SettingsRecord{};
    window = std::make_unique<MainWindow>();
    Seen seen;
    std::vector<const ControlDef*> watched;
    for (const ControlDef& d : FRM_MAIN.controls) {
      if (d.kind != Kind::OptionButton && d.kind != Kind::TextBox) continue;
      watched.push_back(&d);
      ::SetWindowSubclass(control(object_name(d)), count, 1, reinterpret_cast<DWORD_PTR>(&seen));
    }
    window->load([this] { set_app_dir(home.dir()); });
    for (const ControlDef* d : watched) {
      const std::string name = object_name(*d);
      SCOPED_TRACE(name);
      HWND h = control(name);
      ::RemoveWindowSubclass(h, count, 1);
      const bool changed = std::find(c.changed.begin(), c.changed.end(), name) != c.changed.end();
      if (d->kind == Kind::TextBox) {
        EXPECT_EQ(seen.texts[h] > 0, changed) << seen.texts[h] << " texts set";
        continue;
      }
      const bool selected =
          std::find(c.selected.begin(), c.selected.end(), name) != c.selected.end();
      EXPECT_EQ(seen.checks[h] > 0, changed) << seen.checks[h] << " checks";
      EXPECT_EQ(seen.restyles[h] > 0, changed) << seen.restyles[h] << " style changes";
      EXPECT_EQ(window->value(name), selected ? 1 : 0);
      EXPECT_EQ((::GetWindowLongPtrW(h, GWL_STYLE) & WS_TABSTOP) != 0, selected);
    }
    EXPECT_EQ(window->text("txt_script"),
              std::find(c.changed.begin(), c.changed.end(), "txt_script") != c.changed.end()
                  ? "other"
                  : "osterlin");
    window.reset();
  }
}

// As on the Qt face: the box that has the focus at the start, and each box that Tab reaches,
// shows its text selected, so typing replaces it.
TEST_F(WindowTest, ABoxReachedAtTheStartOrByTabHasItsTextSelected) {
  write_ini(nifterm_dir());
  open();
  auto selection = [](HWND box) {
    DWORD from = 0, to = 0;
    ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return std::make_pair(static_cast<int>(from), static_cast<int>(to));
  };
  auto whole = [](HWND box) { return std::make_pair(0, ::GetWindowTextLengthW(box)); };
  ASSERT_EQ(focused(), "txt_script");
  // With an empty box, a selection of 0 to 0 would equal the whole text and the next check would
  // prove nothing, so the box must hold more than one character.
  EXPECT_GT(whole(control("txt_script")).second, 1);
  EXPECT_EQ(selection(control("txt_script")), whole(control("txt_script")));

  // Every box holds text with the caret inside it, then Tab goes once round the window.
  std::vector<std::string> boxes;
  for (const ControlDef& c : FRM_MAIN.controls) {
    if (c.kind != Kind::TextBox) continue;
    boxes.push_back(object_name(c));
    // With the caret at 1 and nothing selected, a later selection of 0 to 3 can only come from the
    // box being reached by Tab.
    window->set_text(boxes.back(), "123");
    ::SendMessageW(control(boxes.back()), EM_SETSEL, 1, 1);
  }
  std::map<std::string, std::pair<int, int>> reached;
  // emplace keeps the selection from the first visit to each box, so passing it again changes
  // nothing. A box that 40 presses do not reach is caught by the count check below.
  for (int i = 0; i < 40; ++i) {
    key(VK_TAB);
    const std::string name = focused();
    if (std::find(boxes.begin(), boxes.end(), name) != boxes.end())
      reached.emplace(name, selection(control(name)));
  }
  for (const std::string& name : boxes) {
    SCOPED_TRACE(name);
    // This has to stop the test before reached[name] is read, since operator[] would insert a 0 to
    // 0 entry for a box that was not reached.
    ASSERT_EQ(reached.count(name), 1u);
    EXPECT_EQ(reached[name], std::make_pair(0, 3));
  }
}

TEST_F(WindowTest, AccessKeysEnterAndEscape) {
  write_ini(nifterm_dir());
  open();
  std::vector<FileRequest> requests;
  // Answers as a cancelled dialog, so the access key can be tested without a modal window waiting
  // for input.
  set_file_dialog([&](HWND, const FileRequest& r) {
    requests.push_back(r);
    return FileChoice{.cancelled = true, .path = std::nullopt};
  });
  alt('N');
  EXPECT_EQ(requests.size(), 1u);

  alt('G');
  EXPECT_EQ(messages, std::vector<std::string>{sj(u8"スクリプトは正常に作成されました")});

  // Enter presses the default button from a check box; Escape leaves the window as it is.
  messages.clear();
  window->set_focus("chk_news(5)");
  key(VK_RETURN);
  EXPECT_EQ(messages, std::vector<std::string>{sj(u8"スクリプトは正常に作成されました")});
  key(VK_ESCAPE);
  EXPECT_TRUE(::IsWindowVisible(main()));
  EXPECT_EQ(end_requests + quits, 0);

  // Alt+X is counted in end_requests, while closing through the frame is counted in quits, as the
  // next test shows.
  alt('X');
  EXPECT_EQ(end_requests, 1);
}

TEST_F(WindowTest, ClosingThroughTheFrameEndsWithoutSaving) {
  write_ini(nifterm_dir());
  open();
  // Read after open(), so that nothing written at the start is taken for a save on closing. The
  // click that follows makes an unsaved change, without which an unchanged file would prove
  // nothing.
  const std::string before = test::read_file(ini());
  ::SendMessageW(control("chk_news(7)"), BM_CLICK, 0, 0);
  ::SendMessageW(main(), WM_CLOSE, 0, 0);
  pump();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(test::read_file(ini()), before);
}

TEST_F(WindowTest, FirstStartShowsTheDefaultsAndWritesTheSettingsFile) {
  ASSERT_FALSE(fs::exists(ini()));
  open();
  EXPECT_TRUE(fs::exists(ini()));
  for (const ControlDef& c : FRM_MAIN.controls) {
    SCOPED_TRACE(object_name(c));
    if (c.kind == Kind::CheckBox || c.kind == Kind::OptionButton) {
      EXPECT_EQ(window->value(object_name(c)), c.value);
    }
  }
  // The texts as the settings file now holds them, from the table's initial values.
  EXPECT_EQ(Settings.read_count, 1);
  EXPECT_EQ(window->text("txt_midoku"), Str(Settings.read_count));
  EXPECT_EQ(window->text("txt_script"), "osterlin");
  EXPECT_EQ(window->text("txt_id"), "");
  EXPECT_EQ(focused(), "txt_script");
  RECT outer{};
  ::GetWindowRect(main(), &outer);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ::GetMonitorInfoW(::MonitorFromWindow(main(), MONITOR_DEFAULTTOPRIMARY), &info);
  // The margins on either side of the work area may differ by one pixel, because an odd remainder
  // cannot be halved. A window 601 wide in an area of 1000 leaves 399, which splits into 199 and
  // 200.
  EXPECT_LE(std::abs((outer.left - info.rcWork.left) - (info.rcWork.right - outer.right)), 1);
  EXPECT_LE(std::abs((outer.top - info.rcWork.top) - (info.rcWork.bottom - outer.bottom)), 1);
}

TEST_F(WindowTest, TheTypicalRunByKeyboardWritesTheGoldenScript) {
  write_ini(nifterm_dir());
  open();
  EXPECT_EQ(focused(), "txt_script");
  // The Tab counts in this test follow from the table's tab order and from one stop per option
  // group. The focus is checked after each run of Tabs, so a change in the table fails here and
  // not as a puzzling difference in the script.
  key(VK_TAB, 4);
  EXPECT_EQ(focused(), "chk_news(1)");
  key(VK_SPACE);
  key(VK_TAB, 2);
  EXPECT_EQ(focused(), "chk_news(3)");
  key(VK_SPACE);
  key(VK_TAB, 17);
  EXPECT_EQ(focused(), "txt_id");
  type(L"AB123456");
  key(VK_TAB);
  EXPECT_EQ(focused(), "txt_pass");
  type(L"secret");
  EXPECT_EQ(text_of(control("txt_pass")), L"secret");
  alt('G');
  EXPECT_EQ(messages, std::vector<std::string>{sj(u8"スクリプトは正常に作成されました")});
  EXPECT_EQ(test::read_file(nifterm / "osterlin.lsc"),
            test::read_file(fs::path(VSM_SOURCE_DIR) / "tests/golden/typical_1_and_3.lsc"));

  // The next start shows every choice again.
  window.reset();
  // The record outlives the window. Unless it is cleared, the values below could come from memory
  // and not from the file the first run saved.
  Settings = SettingsRecord{};
  open();
  for (int i = 1; i <= 18; ++i) {
    // The conditional operator binds more loosely than ||, so this expects 1 for i equal to 1 or 3
    // and 0 for the other boxes.
    EXPECT_EQ(window->value(object_name("chk_news", i)), i == 1 || i == 3 ? 1 : 0) << i;
  }
  EXPECT_EQ(window->text("txt_id"), "AB123456");
  EXPECT_EQ(window->text("txt_pass"), "secret");
}

TEST_F(WindowTest, AWrongNiftermDirectoryGivesBothMessagesAndTheFocusToTheButton) {
  write_ini(home.dir() + "missing\\");
  open();
  alt('G');
  EXPECT_EQ(messages, (std::vector<std::string>{sj(u8"Nifterm の位置を正しく設定して下さい"),
                                                sj(u8"スクリプトは作成されませんでした")}));
  EXPECT_EQ(focused(), "cmd_nifterm");
  // The failed run must not create the missing directory on its way to the script file.
  EXPECT_FALSE(fs::exists(home.path() / "missing"));
}

}  // namespace
