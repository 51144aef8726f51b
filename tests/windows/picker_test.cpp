// The Nifterm location picker: the choice, a cancel, a choice CP932 cannot name, the real file
// dialog.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../test_support.h"
#include "win32/convert.h"
#include "win32/dialogs.h"
#include "window_fixture.h"

namespace fs = std::filesystem;
using namespace ui;
using namespace ui::win32;
using test::sj;
using namespace wintest;

namespace {

// The cases run in order in one window: the cancel leaves the folder from the ini, the second case
// sets other, and the third must leave other standing although the dialog was not cancelled.
TEST_F(WindowTest, ThePickersChoiceAndCancel) {
  write_ini(nifterm_dir());
  open();
  const std::string other = home.dir() + sj(u8"表計算") + "\\";
  struct Case {
    const char* what;
    bool cancelled;
    std::string chosen;  // empty: CP932 cannot name the choice
    std::string label;   // lbl_nifterm afterwards
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"cancelled", true, "", nifterm_dir(), {}},
      {"chosen", false, other + "NIFTERM.EXE", other, {}},
      {"not nameable in CP932",
       false,
       "",
       other,
       {sj(u8"選ばれたファイルの場所には、\nこのプログラムで扱えない文字が含まれています。"
           u8"\nNifterm の位置は変わりません。")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    std::vector<FileRequest> requests;
    set_file_dialog([&](HWND owner, const FileRequest& r) {
      EXPECT_EQ(owner, main());
      requests.push_back(r);
      FileChoice answer;
      answer.cancelled = c.cancelled;
      // A choice without a path is the answer for a name that CP932 cannot hold; the cancelled
      // flag tells it apart from a cancel, which has no path either.
      if (!c.chosen.empty()) answer.path = c.chosen;
      return answer;
    });
    ::SendMessageW(control("cmd_nifterm"), BM_CLICK, 0, 0);
    pump();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, "Nifterm (nifterm.exe)|nifterm.exe");
    EXPECT_EQ(window->text("lbl_nifterm"), c.label);
    EXPECT_EQ(text_of(control("lbl_nifterm")), wide_shown(c.label));
    EXPECT_EQ(messages, c.messages);
  }
  // The refused choice must not have reached the settings file either: it still names the folder
  // chosen in the second case.
  EXPECT_NE(test::read_file(ini()).find("NIFTERM = " + other + "\r\n"), std::string::npos);
  // The length is given because a plain literal would end at the first zero: 21 characters, a
  // zero, 11 characters and two closing zeros make 35.
  EXPECT_EQ(filter_for_dialog(L"Nifterm (nifterm.exe)|nifterm.exe"),
            std::wstring(L"Nifterm (nifterm.exe)\0nifterm.exe\0\0", 35));
}

TEST_F(WindowTest, TheRealFileDialogTakesATypedNameAndTellsCancelApart) {
  write_ini(nifterm_dir());
  open();
  const std::string chosen = home.dir() + "chosen\\";
  fs::create_directory(home.path() / "chosen");
  test::write_file(home.path() / "chosen" / "nifterm.exe", "");
  const std::wstring typed = wide_shown(chosen) + L"nifterm.exe";
  // The cancel comes first, while the label still shows the folder from the ini, so that choosing
  // afterwards is a visible change.
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "choose");
    std::wstring title;
    // The watcher is set up before the click, since the file dialog is modal and holds up pump()
    // until something closes it.
    wintest::Watcher watcher(main(), [&](HWND dialog) {
      title = text_of(dialog);
      if (cancel) {
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      // The name box: a combo box in the Explorer-style dialog, an edit in the older one.
      HWND name = ::GetDlgItem(dialog, 0x47C);
      if (name == nullptr) name = ::GetDlgItem(dialog, 0x480);
      ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
      ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
    });
    ::PostMessageW(control("cmd_nifterm"), BM_CLICK, 0, 0);
    // The click was posted, not sent, so its handler and the dialog run inside this call.
    pump();
    ASSERT_TRUE(watcher.found());
    EXPECT_EQ(title, wide_shown(sj(u8"Nifterm.EXE を選択して下さい")));
    EXPECT_EQ(window->text("lbl_nifterm"), cancel ? nifterm_dir() : chosen);
    EXPECT_TRUE(messages.empty());
  }
}

}  // namespace
