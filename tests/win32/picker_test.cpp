// The Nifterm location picker: the choice, a cancel, a choice CP932 cannot name, the real file
// dialog.

#include <windows.h>

#include <cderr.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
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

// Checks what the cmd_nifterm button does with each outcome of choosing a file, at three levels:
// the window with a substitute dialog, file_choice() turning the system's result into a
// FileChoice, and the real dialog worked by a Watcher. A FileChoice tells a cancel, a path and a
// failure apart. Only a path changes the label and the settings file; a cancel is silent, and the
// other outcomes give a message.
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
    std::optional<std::string> failure = std::nullopt;  // the dialog could not open
  };
  // The cases share one window, so their order matters. "chosen" changes the label to other, and
  // the two cases after it must leave that value standing.
  const std::vector<Case> cases = {
      {"cancelled", true, "", nifterm_dir(), {}},
      {"chosen", false, other + "NIFTERM.EXE", other, {}},
      {"not nameable in CP932",
       false,
       "",
       other,
       {sj(u8"選ばれたファイルの場所には、\nこのプログラムで扱えない文字が含まれています。"
           u8"\nNifterm の位置は変わりません。")}},
      {"the dialog failed",
       false,
       "",
       other,
       {sj(u8"ファイルを選ぶ画面を開けませんでした。\n画面を作れませんでした（エラー 0xFFFF）"
           u8"\nNifterm の位置は変わりません。")},
       file_dialog_failure(CDERR_DIALOGFAILURE)},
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
      // For an empty string path stays unset. With cancelled false and no failure, that is the
      // answer for a file whose name CP932 cannot hold.
      if (!c.chosen.empty()) answer.path = c.chosen;
      answer.failure = c.failure;
      return answer;
    });
    ::SendMessageW(control("cmd_nifterm"), BM_CLICK, 0, 0);
    pump();
    // Must stop the test if no request came, because requests[0] is read next.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, "Nifterm (nifterm.exe)|nifterm.exe");
    EXPECT_EQ(window->text("lbl_nifterm"), c.label);
    EXPECT_EQ(text_of(control("lbl_nifterm")), wide_shown(c.label));
    EXPECT_EQ(messages, c.messages);
  }
  // The file holds the directory with its final backslash and without the file name, and the two
  // unsuccessful cases after the choice have not overwritten it.
  EXPECT_NE(test::read_file(ini()).find("NIFTERM = " + other + "\r\n"), std::string::npos);
  // The length is given because the text contains null characters, at which a plain literal would
  // end: 21 characters and a null, 11 characters and two nulls make 35.
  EXPECT_EQ(filter_for_dialog(L"Nifterm (nifterm.exe)|nifterm.exe"),
            std::wstring(L"Nifterm (nifterm.exe)\0nifterm.exe\0\0", 35));
}

// GetOpenFileNameW's FALSE is a cancel only while CommDlgExtendedError() says 0.
TEST(FileDialog, FalseWithAnErrorIsAFailureWithItsReason) {
  struct Case {
    bool chosen;
    DWORD error;
    bool cancelled;
    std::optional<std::string> path;
    std::optional<std::string> failure;
  };
  // Each row passes the same file name, so the rows without a path also show that the name is
  // ignored unless a file was chosen. A code with no wording of its own, such as 0x7777, is still
  // a failure and keeps its number in the message.
  const std::vector<Case> cases = {
      {true, 0, false, sj(u8"C:\\表\\nifterm.exe"), std::nullopt},
      {false, 0, true, std::nullopt, std::nullopt},
      {false, CDERR_DIALOGFAILURE, false, std::nullopt,
       sj(u8"画面を作れませんでした（エラー 0xFFFF）")},
      {false, FNERR_BUFFERTOOSMALL, false, std::nullopt,
       sj(u8"ファイル名が長すぎます（エラー 0x3003）")},
      {false, FNERR_INVALIDFILENAME, false, std::nullopt,
       sj(u8"ファイル名が正しくありません（エラー 0x3002）")},
      {false, CDERR_MEMALLOCFAILURE, false, std::nullopt,
       sj(u8"メモリーが足りません（エラー 0x0009）")},
      {false, CDERR_STRUCTSIZE, false, std::nullopt, sj(u8"プログラムの誤りです（エラー 0x0001）")},
      {false, 0x7777, false, std::nullopt, sj(u8"原因の分からないエラーです（エラー 0x7777）")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const FileChoice got = file_choice(c.chosen, c.error, L"C:\\表\\nifterm.exe");
    EXPECT_EQ(got.cancelled, c.cancelled);
    EXPECT_EQ(got.path, c.path);
    EXPECT_EQ(got.failure, c.failure);
  }
}

TEST_F(WindowTest, TheRealFileDialogTakesATypedNameAndTellsCancelApart) {
  write_ini(nifterm_dir());
  open();
  const std::string chosen = home.dir() + "chosen\\";
  fs::create_directory(home.path() / "chosen");
  // An empty file is enough: the name typed below then belongs to a file that exists.
  test::write_file(home.path() / "chosen" / "nifterm.exe", "");
  const std::wstring typed = wide_shown(chosen) + L"nifterm.exe";
  // Cancel has to come first, since its check expects the directory from write_ini(), which the
  // choice then replaces.
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "choose");
    std::wstring title;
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
    // The click was posted, so the modal dialog opens and is answered within this call.
    pump();
    ASSERT_TRUE(watcher.found());
    EXPECT_EQ(title, wide_shown(sj(u8"Nifterm.EXE を選択して下さい")));
    EXPECT_EQ(window->text("lbl_nifterm"), cancel ? nifterm_dir() : chosen);
    EXPECT_TRUE(messages.empty());
  }
}

}  // namespace
