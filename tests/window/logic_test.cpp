// The window handlers on the headless face: what every face does, since none holds behaviour
// of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings/text.h"
#include "test_support.h"
#include "window/form.h"
#include "window/headless.h"
#include "window/logic.h"

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for each test, so every test has a fresh form. Tests that need a
// certain settings file or record prepare it before calling start(), because the load reads them.
class WindowLogic : public ::testing::Test, public test::NiftermFixture {
 protected:
  void start() {
    // The load learns the program folder through this callback, which points it at the test's
    // temporary home, so the settings file involved is the one ini() names.
    ui::main_load(form, [this] { set_app_dir(home.dir()); });
  }
  ui::HeadlessForm form;
};

TEST_F(WindowLogic, FirstStartShowsTheTablesInitialValuesAndWritesThem) {
  fs::remove(ini());
  // The directory is emptied as well as the file removed, so that the record can equal a default
  // one after the load.
  Settings.nifterm_dir.clear();
  start();
  EXPECT_EQ(Settings, SettingsRecord{});
  EXPECT_EQ(form.text("txt_midoku"), " 1");
  EXPECT_EQ(form.text("txt_script"), "osterlin");
  EXPECT_EQ(form.value("opt_type(0)"), 1);
  EXPECT_EQ(form.value("opt_midoku(1)"), 1);
  EXPECT_EQ(form.value("chk_midoku"), 1);
  EXPECT_EQ(form.centred, 1);
  // No button has been pressed yet: the load itself writes the file.
  EXPECT_TRUE(fs::exists(ini()));
  EXPECT_TRUE(messages.empty());
}

TEST_F(WindowLogic, ThePressReadsTheControlsAsTheyAreShown) {
  // The file holds a type of 7 and a mode of -3. The press takes both from the option buttons, so
  // the record ends with 1 for each and not with the file's numbers.
  test::write_file(ini(), "NIFTERM = " + Settings.nifterm_dir +
                              "\r\nSCRIPTTYPE = 7\r\nMIDOKU = -3\r\nNEWSDATA02 = 2\r\n");
  start();
  // The three boxes are read by different rules: the ID loses its outer spaces and is put in
  // capitals, the password loses only its outer spaces, and the script name keeps every space,
  // even in the name of the file made from it.
  form.set_text("txt_id", " ab1 ");
  form.set_text("txt_pass", " p w ");
  form.set_text("txt_script", " s ");
  form.set_value("chk_news(3)", 1);
  EXPECT_TRUE(ui::cmd_go_click(form, 0));
  EXPECT_EQ(Settings.nifty_id, "AB1");
  EXPECT_EQ(Settings.nifty_password, "p w");
  EXPECT_EQ(Settings.script_name, " s ");
  EXPECT_EQ(Settings.script_type, 1);
  EXPECT_EQ(Settings.read_mode, 1);
  EXPECT_EQ(Settings.news_selected[2], 2);  // a greyed tick is kept
  EXPECT_EQ(Settings.news_selected[3], 1);
  EXPECT_TRUE(fs::exists(nifterm / " s .lsc"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], test::sj(u8"スクリプトは正常に作成されました"));
}

TEST_F(WindowLogic, AWrongNiftermDirectoryGivesTwoMessagesAndTheFocusToItsButton) {
  // With no directory set the press fails, and the messages come in order: first the cause, then
  // the outcome.
  Settings.nifterm_dir.clear();
  start();
  EXPECT_FALSE(ui::cmd_go_click(form, 0));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], test::sj(u8"Nifterm の位置を正しく設定して下さい"));
  EXPECT_EQ(messages[1], test::sj(u8"スクリプトは作成されませんでした"));
  EXPECT_EQ(form.focused, "cmd_nifterm");
}

TEST_F(WindowLogic, ACountOutsideSixteenBitsIsWarnedOnceAndTheKeptCountShown) {
  start();
  // 99999 is above 32767, the largest signed 16-bit number, so the record keeps its 1. The box is
  // rewritten to " 1" as part of this, which is why the second press finds a valid count and adds
  // no message.
  form.set_text("txt_midoku", "99999");
  ui::cmd_go_click(form, 2);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(test::sj(u8"件数は 1 のままにします。")), std::string::npos);
  EXPECT_EQ(form.text("txt_midoku"), " 1");
  ui::cmd_go_click(form, 2);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(Settings.read_count, 1);
}

// Index 1 asks the form to end and index 2 opens the help; both collect the boxes and write the
// file. The script name changes between the presses, so the second check cannot be met by the
// first save.
TEST_F(WindowLogic, ExitAndHelpSaveFirst) {
  start();
  form.set_text("txt_script", "saved");
  ui::cmd_go_click(form, 1);
  EXPECT_EQ(form.end_requests, 1);
  EXPECT_NE(test::read_file(ini()).find("SCRIPTNAME = saved\r\n"), std::string::npos);
  form.set_text("txt_script", "again");
  ui::cmd_go_click(form, 2);
  EXPECT_EQ(form.help_openings, 1);
  EXPECT_NE(test::read_file(ini()).find("SCRIPTNAME = again\r\n"), std::string::npos);
}

TEST_F(WindowLogic, OnceTheHelpIsClosedTheKeyboardIsBackOnTheControlItWasOn) {
  start();
  // The headless help, like a face's, has the keyboard while it is open.
  for (const char* control : {"txt_id", "chk_news(3)", "opt_midoku(0)", "cmd_go(2)"}) {
    SCOPED_TRACE(control);
    // The focus is placed afresh in each round, the last time on the help button itself, which
    // must get it back like the others.
    form.set_focus(control);
    ASSERT_TRUE(ui::control_clicked(form, "cmd_go(2)"));
    EXPECT_EQ(form.focused, control);
  }
  // One opening per round shows that the help really ran; a click that did nothing would leave the
  // focus in place too.
  EXPECT_EQ(form.help_openings, 4);
}

TEST_F(WindowLogic, ThePickerKeepsTheDirectoryAndSavesTheRecordAsItStands) {
  start();
  form.set_text("txt_id", "NEWID");  // not yet collected: the save keeps the old ID
  // In CP932 both ソ and 表 end in the byte 5C, the same as a backslash, so the path holds bytes
  // that look like separators but are halves of characters.
  const std::string chosen = test::sj(u8"C:\\ソフト\\表\\nifterm.exe");
  form.file_answers.push_back({.cancelled = false, .path = chosen});
  ui::cmd_nifterm_click(form);
  const std::string dir = directory_part(chosen, platform::kDirSeparator);
  EXPECT_EQ(Settings.nifterm_dir, dir);
  EXPECT_EQ(form.text("lbl_nifterm"), dir);
  EXPECT_NE(test::read_file(ini()).find("NIFTERM = " + dir + "\r\n"), std::string::npos);
  EXPECT_NE(test::read_file(ini()).find("MAINICHI = \r\n"), std::string::npos);
  ASSERT_EQ(form.file_requests.size(), 1u);
  EXPECT_EQ(form.file_requests[0].initial_dir, home.dir() + "nifterm" + platform::kDirSeparator);
  EXPECT_EQ(form.file_requests[0].filter, "Nifterm (nifterm.exe)|nifterm.exe");

  // A cancel changes nothing; a path CP932 cannot name is refused with a message.
  const std::string before = test::read_file(ini());
  // No answer is queued here, and the headless form then behaves as if the dialog had been
  // cancelled. The next press has an answer that is neither cancelled nor failed but lacks a path,
  // and it alone accounts for the one message.
  ui::cmd_nifterm_click(form);
  form.file_answers.push_back({.cancelled = false, .path = std::nullopt});
  ui::cmd_nifterm_click(form);
  EXPECT_EQ(Settings.nifterm_dir, dir);
  EXPECT_EQ(test::read_file(ini()), before);
  EXPECT_EQ(messages.size(), 1u);
  // The second request starts in the directory chosen by the first, so the picker follows the
  // record as it changes.
  EXPECT_EQ(form.file_requests[1].initial_dir, dir);
}

// A dialog that fails outright is told, with its reason, and changes nothing; a cancel stays
// silent.
TEST_F(WindowLogic, APickerThatCannotOpenIsToldNotTakenAsACancel) {
  start();
  // Taken after the load, which may write the file itself; the comparisons below then see only
  // what the picker does.
  const std::string dir_before = Settings.nifterm_dir;
  const std::string file_before = test::read_file(ini());
  const std::string reason = test::sj(u8"メモリーが足りません");
  struct Case {
    const char* what;
    ui::FileChoice answer;
    std::vector<std::string> messages;
  };
  // The cases fix the order of the decision: a failure text is looked at before the cancelled
  // flag, so the last case gives the same message as the second, and only a cancel without a
  // failure is silent.
  const std::vector<Case> cases = {
      {"cancelled", {.cancelled = true, .path = std::nullopt}, {}},
      {"failed",
       {.cancelled = false, .path = std::nullopt, .failure = reason},
       {test::sj(u8"ファイルを選ぶ画面を開けませんでした。\nメモリーが足りません"
                 u8"\nNifterm の位置は変わりません。")}},
      // A failure is told even where the face also said cancelled.
      {"failed, also cancelled",
       {.cancelled = true, .path = std::nullopt, .failure = reason},
       {test::sj(u8"ファイルを選ぶ画面を開けませんでした。\nメモリーが足りません"
                 u8"\nNifterm の位置は変わりません。")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list gathers messages across presses, so it is emptied to let each case be compared with
    // its whole expected list, where an extra message fails too.
    messages.clear();
    form.file_answers.push_back(c.answer);
    ui::cmd_nifterm_click(form);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(Settings.nifterm_dir, dir_before);
    EXPECT_EQ(form.text("lbl_nifterm"), dir_before);
    EXPECT_EQ(test::read_file(ini()), file_before);
  }
}

}  // namespace
