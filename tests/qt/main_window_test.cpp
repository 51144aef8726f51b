// The main window: start-up, the mapping between controls and Settings, the main buttons.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/text_file.h"
#include "qt/widgets.h"
#include "settings/settings.h"
#include "window/controls.h"
#include "window/headless.h"
#include "window_support.h"

namespace fs = std::filesystem;

namespace {

using test::q;
using test::sj;

// The settings file the core writes for `record`; the core's tests hold its bytes.
std::string file_of(const SettingsRecord& record) {
  // The core's save works on the globals Settings and app_dir, so the record is swapped in,
  // written into a directory of its own, and both globals are put back before returning. The
  // caller's Settings and its settings file are the same after the call as before it.
  const test::TempDir elsewhere;
  const SettingsRecord kept = Settings;
  const std::string kept_dir = app_dir;
  Settings = record;
  set_app_dir(elsewhere.dir());
  save_settings();
  Settings = kept;
  set_app_dir(kept_dir);
  return test::read_file(elsewhere.path() / "TALVENKO.INI");
}

// The shortcuts used by the tests below. UiFixture supplies the window, the scratch directory and
// the recorded messages, file requests and end requests, so a test reads what happened instead of
// meeting a real box or dialog.
class MainWindowTest : public ::testing::Test, public test::UiFixture {
 protected:
  QLineEdit* box(const char* name) { return get<QLineEdit>(name); }
  ui::qt::ValueCheckBox* news(int i) { return get<ui::qt::ValueCheckBox>("chk_news", i); }
  QPushButton* go(int i) { return get<QPushButton>("cmd_go", i); }
  // Key by key, so what the box does to typed characters applies, which setText would pass by. The
  // clear() comes first because keys add to the text already there.
  void type_into(const char* name, const QString& text) {
    box(name)->clear();
    QTest::keyClicks(box(name), text);
  }
  // A Nifterm directory the generator accepts, known to Settings and the window.
  fs::path make_nifterm() {
    // An empty nifterm.exe is enough. The directory is put into Settings in memory only, with the
    // separator at its end, while start() loads the settings file. A test that starts the window
    // afterwards must save first, as TypicalRunByKeyboardAlone does, or the directory is lost.
    const fs::path dir = home.path() / "nifterm";
    fs::create_directory(dir);
    test::write_file(dir / "nifterm.exe", "");
    Settings.nifterm_dir = platform::utf8_to_cp932(dir.string()).value() + platform::kDirSeparator;
    return dir;
  }
  // Gives one line of the settings file without its line end. The search includes the line break
  // before the key, so a key cannot match in the middle of a line, and the file's first line is
  // never found. In "MN150 = 1\r\nMIDOKUNUM =  1\r\n" the break is at 9 and the next at 25, so 14
  // characters from 11 are returned.
  std::string settings_line(const std::string& key) {
    const std::string text = test::read_file(ini());
    const auto at = text.find("\r\n" + key + " = ");
    if (at == std::string::npos) return "<missing>";
    return text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
  }
};

// The expected file is built from a default record before the window exists, so it owes nothing to
// what start() does to Settings. The count shows as " 1" because a number that is not negative has
// a space where the minus sign would stand.
TEST_F(MainWindowTest, FirstStartShowsTheDefaultsAndWritesThemToANewFile) {
  const std::string expected = file_of(SettingsRecord{});
  start();
  EXPECT_EQ(test::read_file(ini()), expected);
  for (int i = 1; i <= 18; ++i) EXPECT_EQ(news(i)->checkState(), Qt::Unchecked) << i;
  EXPECT_TRUE(get<QRadioButton>("opt_type", 0)->isChecked());
  EXPECT_TRUE(get<QRadioButton>("opt_midoku", 1)->isChecked());
  EXPECT_EQ(box("txt_midoku")->text(), " 1");
  EXPECT_EQ(get<QCheckBox>("chk_midoku")->checkState(), Qt::Checked);
  EXPECT_EQ(get<QCheckBox>("chk_mn150")->checkState(), Qt::Unchecked);
  EXPECT_EQ(box("txt_id")->text(), "");
  EXPECT_EQ(box("txt_pass")->text(), "");
  EXPECT_EQ(box("txt_script")->text(), "osterlin");
  EXPECT_EQ(get<QLabel>("lbl_nifterm")->text(), "");
  EXPECT_TRUE(messages.empty());
}

// Settings is saved and then reset to the defaults, so each value seen in a control must have come
// through the file. The app directory has to be set by hand here, because the save happens before
// start().
TEST_F(MainWindowTest, SavedChoicesComeBackIntoTheControls) {
  Settings.news_selected[2] = 1;
  Settings.news_selected[18] = 1;
  Settings.script_type = 1;
  Settings.read_mode = 0;
  Settings.read_count = -5;
  Settings.reset_unread = 0;
  Settings.nifty_id = "ABC";
  Settings.nifty_password = "pw";
  // In CP932 the second byte of both ソ and 表 is 0x5C, the backslash's code. Code that went through
  // the text byte by byte would take them for separators or escapes.
  Settings.script_name = sj(u8"ソ表");
  Settings.nifterm_dir = sj(u8"C:\\ソフト\\");
  set_app_dir(home.dir());
  save_settings();
  Settings = SettingsRecord{};

  start();
  EXPECT_EQ(news(2)->checkState(), Qt::Checked);
  EXPECT_EQ(news(18)->checkState(), Qt::Checked);
  EXPECT_EQ(news(1)->checkState(), Qt::Unchecked);
  EXPECT_TRUE(get<QRadioButton>("opt_type", 1)->isChecked());
  EXPECT_TRUE(get<QRadioButton>("opt_midoku", 0)->isChecked());
  EXPECT_EQ(box("txt_midoku")->text(), "-5");
  EXPECT_EQ(get<QCheckBox>("chk_midoku")->checkState(), Qt::Unchecked);
  EXPECT_EQ(box("txt_id")->text(), "ABC");
  EXPECT_EQ(box("txt_pass")->text(), "pw");
  EXPECT_EQ(box("txt_script")->text(), q(u8"ソ表"));
  EXPECT_EQ(get<QLabel>("lbl_nifterm")->text(), q(u8"C:\\ソフト\\"));
}

struct CountCase {
  const char* text;
  std::int16_t expected;
};

// GoogleTest finds this by argument type and prints the text of a failing case; without it the
// report would show the raw bytes of the struct.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.text; }

class CountTest : public MainWindowTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountTest, CountTextIsReadLikeANumber) {
  start();
  type_into("txt_midoku", QString::fromUtf8(GetParam().text));
  // Reads the controls into Settings directly, with no button pressed, so no message about a
  // missing Nifterm directory can get in among the ones checked.
  window->collect_settings();
  EXPECT_EQ(Settings.read_count, GetParam().expected);
  EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CountTest,
                         ::testing::Values(CountCase{"12abc", 12}, CountCase{" 7", 7},
                                           CountCase{"abc", 0}, CountCase{"", 0},
                                           CountCase{"2.5", 2}, CountCase{"3.5", 4},
                                           CountCase{"-32768", -32768}, CountCase{"32767", 32767}));

// 40000 is above 32767, so the count stays at the default 1, while the id typed in the same go is
// still taken and saved. One bad box must not hold back the others.
TEST_F(MainWindowTest, CountOutsideSixteenBitsIsToldAndLosesNothingElse) {
  start();
  type_into("txt_midoku", "40000");
  type_into("txt_id", "xyz");
  go(0)->click();
  // At least one, not exactly one: no Nifterm directory is set, so pressing the generate button
  // brings messages of its own after the one about the count.
  ASSERT_GE(messages.size(), 1u);
  EXPECT_NE(messages[0].find(sj(u8"-32768 から 32767")), std::string::npos);
  EXPECT_EQ(Settings.read_count, 1);
  EXPECT_EQ(Settings.nifty_id, "XYZ");
  EXPECT_EQ(settings_line("MIDOKUNUM"), "MIDOKUNUM =  1");
  // The box shows the kept count, and the next press has nothing to warn about.
  EXPECT_EQ(box("txt_midoku")->text(), " 1");
  const std::size_t told = messages.size();
  go(1)->click();  // exit, recorded rather than obeyed
  EXPECT_EQ(messages.size(), told);
}

// Three boxes, three rules. The id loses its outer spaces and is put in capitals, the password
// loses only its outer spaces and keeps the inner one and its letter case, and the script name is
// taken as it stands. The changes are made on the way to Settings, not in the boxes.
TEST_F(MainWindowTest, TextsReachSettingsAsTheFileNeedsThem) {
  start();
  type_into("txt_id", "  ab12x ");
  type_into("txt_pass", "  p w  ");
  type_into("txt_script", " my ");
  window->collect_settings();
  EXPECT_EQ(Settings.nifty_id, "AB12X");
  EXPECT_EQ(Settings.nifty_password, "p w");
  EXPECT_EQ(Settings.script_name, " my ");
  // The boxes keep what the user typed.
  EXPECT_EQ(box("txt_id")->text(), "  ab12x ");
  EXPECT_EQ(box("txt_script")->text(), " my ");
}

// How an edit reaches a box.
enum class Way { Key, InputMethod, Insert, Paste, CtrlV, Drop };

// Carries out one edit by the given route. Insert and Paste call the line edit's own functions,
// while the other ways arrive as events, so a check that sat only in the key handling would miss
// some of them. Paste and CtrlV also replace the clipboard's text.
void edit(QLineEdit* box, Way way, const QString& text) {
  switch (way) {
    case Way::Key:
      test::type_text(box, text);
      break;
    case Way::InputMethod: {  // what an input method or an on-screen keyboard commits
      QInputMethodEvent commit;
      commit.setCommitString(text);
      QApplication::sendEvent(box, &commit);
      break;
    }
    case Way::Insert:
      box->insert(text);
      break;
    case Way::Paste:
      QGuiApplication::clipboard()->setText(text);
      box->paste();
      break;
    case Way::CtrlV:
      QGuiApplication::clipboard()->setText(text);
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      break;
    case Way::Drop:
      test::drop_text(box, text);
      break;
  }
}

// One refused edit: the box it goes to, the route, the text tried and the whole message expected.
// The texts are UTF-8 here; the test turns the message into CP932, the form in which the messages
// are recorded.
struct RefusedCase {
  const char* name;
  const char* box;
  Way way;
  const char8_t* text;
  const char8_t* message;
};

// Gives the member of SettingsRecord that a box fills, for use with .* on a record. Any name but
// the first two means the script name, so a case for a further box needs a branch of its own here.
std::string SettingsRecord::*field_of(std::string_view box) {
  if (box == "txt_id") return &SettingsRecord::nifty_id;
  if (box == "txt_pass") return &SettingsRecord::nifty_password;
  return &SettingsRecord::script_name;
}

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedEditTest : public MainWindowTest, public ::testing::WithParamInterface<RefusedCase> {};

// The box keeps its text, selection and all, the user hears once why, a good edit the same way
// still goes in, and the next save writes the settings file's 27 lines and nothing else.
TEST_P(RefusedEditTest, BoxKeepsItsTextAndTheFileKeepsItsLines) {
  const RefusedCase& c = GetParam();
  start();
  show();
  QLineEdit* b = box(c.box);
  // "AB" is in capitals because the id is upper-cased on its way to Settings; that way one
  // expected value serves all three boxes.
  type_into(c.box, "AB");
  b->setFocus();
  // With everything selected, an edit that got through would replace the whole text. Finding "AB"
  // afterwards shows that a refused edit does not delete the selection either.
  b->selectAll();
  edit(b, c.way, q(c.text));
  EXPECT_EQ(b->text(), "AB");
  // Pending events run before the messages are compared, so one that is told only from the event
  // loop is counted, and so is one told twice.
  QApplication::processEvents();
  const std::vector<std::string> told{sj(c.message)};
  EXPECT_EQ(messages, told);

  // Drops the selection and puts the cursor at the end, so the good edit is added to "AB" instead
  // of replacing it.
  b->end(false);
  edit(b, c.way, q(u8"ソ"));
  EXPECT_EQ(b->text(), q(u8"ABソ"));
  QApplication::processEvents();
  EXPECT_EQ(messages, told);

  go(1)->click();
  // Everything but the edited field is at its default, and the file is compared whole, so a change
  // to another setting or an extra line would show.
  SettingsRecord expected;
  expected.*field_of(c.box) = sj(u8"ABソ");
  EXPECT_EQ(test::read_file(ini()), file_of(expected));
  // As the reader sees it: 27 lines, and no setting of the 150-character newspaper.
  platform::LineReader in(ini_path);
  int lines = 0;
  for (std::string line; in.next(line);) ++lines;
  EXPECT_EQ(lines, 27);
  // Reset first, so that use_mn150 can be other than 0 only if the loaded file says so. Some of
  // the refused texts hold a line that would set it.
  Settings = SettingsRecord{};
  load_settings();
  EXPECT_EQ(Settings.use_mn150, 0);
}

// These are joined by placing string literals side by side, so the argument of WHOLE_EDIT must
// itself be a u8 literal. TYPED_ONE ends the message for a single character, even a pasted one, as
// in PastedCarriageReturnAlone; WHOLE_EDIT is for longer texts. WHOLE_ADVICE goes only with
// characters that cannot be used, since a line break or control character has no similar one to
// put in its place.
#define TYPED_ONE u8"\nその文字は入力されませんでした。"
#define WHOLE_EDIT(kinds) \
  u8"貼り付けなどで入力しようとした文字列に、\n" kinds u8"が含まれています。\n" \
  u8"その文字列は一文字も入力されませんでした。"
#define WHOLE_ADVICE u8"\n使えない文字は、似た文字に置き換えて下さい。"

// Each case is run as a test of its own, named by its first field, so names must be unique and
// hold only letters, digits and underscores. In InsertedAllKinds the tab stands before the line
// feed, yet the message names the line break first: the kinds come in a set order, not in that of
// the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedEditTest,
    ::testing::Values(
        RefusedCase{"TypedLineFeed", "txt_id", Way::InputMethod, u8"\n",
                    u8"改行は入力できません。" TYPED_ONE},
        RefusedCase{"TypedControl", "txt_pass", Way::InputMethod, u8"\x01",
                    u8"制御文字は入力できません。" TYPED_ONE},
        RefusedCase{"TypedDelete", "txt_script", Way::InputMethod, u8"\x7f",
                    u8"制御文字は入力できません。" TYPED_ONE},
        RefusedCase{
            "TypedHangul", "txt_script", Way::Key, u8"한",
            u8"この文字は使えません。" TYPED_ONE u8"\n似た文字に置き換えて入力して下さい。"},
        RefusedCase{"PastedCarriageReturnAlone", "txt_pass", Way::Paste, u8"\r",
                    u8"改行は入力できません。" TYPED_ONE},
        RefusedCase{"PastedLineIntoId", "txt_id", Way::Paste, u8"ab\ncd", WHOLE_EDIT(u8"改行")},
        RefusedCase{"PastedLineIntoPassword", "txt_pass", Way::CtrlV, u8"pw\r\nMN150 = 1",
                    WHOLE_EDIT(u8"改行")},
        // What the codec writes as "MN150 = 1".
        RefusedCase{"PastedEncodedLineIntoPassword", "txt_pass", Way::Paste, u8"pw\r\nJK.2- : .",
                    WHOLE_EDIT(u8"改行")},
        RefusedCase{"PastedLineIntoScriptName", "txt_script", Way::Paste, u8"\nMN150=1",
                    WHOLE_EDIT(u8"改行")},
        RefusedCase{"InsertedEuroSign", "txt_script", Way::Insert, u8"x€y",
                    WHOLE_EDIT(u8"使えない文字") WHOLE_ADVICE},
        RefusedCase{"DroppedTab", "txt_id", Way::Drop, u8"a\tb", WHOLE_EDIT(u8"制御文字")},
        RefusedCase{"DroppedLine", "txt_script", Way::Drop, u8"a\r\nb", WHOLE_EDIT(u8"改行")},
        RefusedCase{"InsertedAllKinds", "txt_pass", Way::Insert, u8"€\t\n",
                    WHOLE_EDIT(u8"使えない文字、改行と制御文字") WHOLE_ADVICE}),
    [](const auto& info) { return std::string(info.param.name); });

#undef TYPED_ONE
#undef WHOLE_EDIT
#undef WHOLE_ADVICE

// A box the program filled with bytes that are no CP932 character: no message at start, the
// user's edits judged on their own, the kept replacement character saved as "?".
TEST_F(MainWindowTest, ABoxHoldingUnreadableBytesStaysEditable) {
  // 0x81 begins a two-byte character, but the line end follows it, so there is no character to
  // decode and the box shows U+FFFD in its place.
  test::write_file(ini(), "SCRIPTNAME = ab\x81\r\n");
  start();
  QApplication::processEvents();
  EXPECT_TRUE(messages.empty());
  QLineEdit* b = box("txt_script");
  ASSERT_EQ(b->text(), q(u8"ab\uFFFD"));
  b->end(false);
  b->insert(q(u8"€"));
  EXPECT_EQ(b->text(), q(u8"ab\uFFFD"));
  QApplication::processEvents();
  // The message is the one for a single character, so only the inserted euro sign was judged. Had
  // the whole text been checked, the U+FFFD already in the box would have blocked the good "c"
  // below as well.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], sj(u8"この文字は使えません。\nその文字は入力されませんでした。\n"
                            u8"似た文字に置き換えて入力して下さい。"));
  test::type_text(b, "c");
  EXPECT_EQ(b->text(), q(u8"ab\uFFFDc"));
  // The user has changed this text, so it is converted anew and U+FFFD becomes "?". A box left
  // alone gives back its original bytes instead, which RoundTripTest checks.
  window->collect_settings();
  EXPECT_EQ(Settings.script_name, "ab?c");
}

struct RoundTripCase {
  const char* name;
  std::string id;      // as Settings holds it: decoded
  std::string script;  // as the file holds it
  // Which of the main buttons does the save: 1 is exit, 2 is help.
  int button;
  // Last and with a default, so that cases about the other boxes can leave it out.
  std::string password = "pw";  // as Settings holds it: decoded
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTripTest : public MainWindowTest, public ::testing::WithParamInterface<RoundTripCase> {};

// What the file held comes back byte for byte when the user leaves the boxes alone, whatever
// the boxes' typing limits and whatever Unicode would make of the bytes.
TEST_P(RoundTripTest, FileValuesTheUserLeftAloneAreSavedUnchanged) {
  const RoundTripCase& c = GetParam();
  // Copies to encode for the file; the decoded values in the case are still needed to compare with
  // the boxes.
  std::string id = c.id;
  std::string password = c.password;
  const std::string id_line = "MAINICHI = " + text_codec(id, 0);
  const std::string password_line = "ZAURUS = " + text_codec(password, 0);
  const std::string script_line = "SCRIPTNAME = " + c.script;
  test::write_file(ini(), id_line + "\r\n" + password_line + "\r\n" + script_line + "\r\n");
  start();
  EXPECT_EQ(box("txt_id")->text(), ui::qt::from_cp932(c.id));
  EXPECT_EQ(box("txt_pass")->text(), ui::qt::from_cp932(c.password));
  EXPECT_EQ(box("txt_script")->text(), ui::qt::from_cp932(c.script));
  // The help is a modal window, so its handler has to be in place before the press that opens it.
  if (c.button == 2) test::when_modal([](QWidget*) {});
  go(c.button)->click();
  EXPECT_EQ(settings_line("MAINICHI"), id_line);
  EXPECT_EQ(settings_line("ZAURUS"), password_line);
  EXPECT_EQ(settings_line("SCRIPTNAME"), script_line);
  QApplication::processEvents();
  EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundTripTest,
    ::testing::Values(
        // Ten characters where the boxes take eight from the keyboard.
        RoundTripCase{"LongerThanTheTypingLimit", "ABCDEFGH12", "abcdefghij", 2},
        // A lead byte with nothing after it; the NEC and IBM duplicates that Unicode turns into
        // 0x81 0xE0 and 0xFA 0x5C.
        RoundTripCase{"BytesNoCharacterOrADuplicate", "AB12\x81", "ab\x87\x90\xED\x40", 1},
        // More than a line edit holds unless told otherwise (32767 characters).
        RoundTripCase{"LongerThanABoxHoldsByDefault", std::string(40000, 'I'),
                      "s" + std::string(40000, 'n'), 1, "p" + std::string(39999, 'w')}),
    [](const auto& info) { return std::string(info.param.name); });

// A value other than 0 and 1 shows as a half tick. Since 2 and 7 look the same, the check box must
// remember the number itself: 7 is collected as 7 again and not as 2. Only a click replaces it
// with a plain 0 or 1.
TEST_F(MainWindowTest, GreyedTickAndOtherValuesOfTheFileAreKept) {
  test::write_file(ini(), "NEWSDATA04 = 2\r\nNEWSDATA05 = 7\r\nMIDOKURC = 2\r\nMN150 = 1\r\n");
  start();
  EXPECT_EQ(news(4)->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(news(5)->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(get<QCheckBox>("chk_midoku")->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(get<QCheckBox>("chk_mn150")->checkState(), Qt::Checked);
  // The window is not shown in this test, so isVisible() would be false for every control.
  // isVisibleTo() tells whether the box would appear along with the window.
  EXPECT_FALSE(get<QCheckBox>("chk_mn150")->isVisibleTo(&*window));
  window->collect_settings();
  EXPECT_EQ(Settings.news_selected[4], 2);
  EXPECT_EQ(Settings.news_selected[5], 7);
  EXPECT_EQ(Settings.reset_unread, 2);
  EXPECT_EQ(Settings.use_mn150, 1);

  go(1)->click();  // the next save writes them again
  EXPECT_EQ(settings_line("NEWSDATA04"), "NEWSDATA04 =  2");
  EXPECT_EQ(settings_line("MIDOKURC"), "MIDOKURC =  2");
  // MN150 is the first line of the file, where settings_line() cannot find it, so the first eleven
  // characters are compared: nine of text and two of line end. Unlike the other numbers it is
  // written without the extra space.
  EXPECT_EQ(test::read_file(ini()).substr(0, 11), "MN150 = 1\r\n");

  // A click gives the user's own values again.
  news(4)->click();
  EXPECT_EQ(news(4)->checkState(), Qt::Unchecked);
  news(4)->click();
  EXPECT_EQ(news(4)->checkState(), Qt::Checked);
  window->collect_settings();
  EXPECT_EQ(Settings.news_selected[4], 1);
}

// The expected states come from the window layer's own functions, not from numbers written here,
// so the Qt box and that layer cannot drift apart unnoticed. check_value() is also given the
// number that was put in, as the tick alone could not tell 2 from 7.
TEST_F(MainWindowTest, ACheckBoxShowsAndTakesClicksAsTheWindowLayersRuleSays) {
  start();
  for (double value : {0.0, 1.0, 2.0, 7.0, -1.0}) {
    SCOPED_TRACE(value);
    window->set_value("chk_news(3)", value);
    const ui::Tick shown = ui::tick_for(value);
    EXPECT_EQ(news(3)->checkState(), shown == ui::Tick::none     ? Qt::Unchecked
                                     : shown == ui::Tick::ticked ? Qt::Checked
                                                                 : Qt::PartiallyChecked);
    EXPECT_EQ(window->value("chk_news(3)"), ui::check_value(shown, value));
    news(3)->click();
    EXPECT_EQ(window->value("chk_news(3)"), ui::check_value(ui::after_click(shown), value));
  }
}

TEST_F(MainWindowTest, ALabelGivesBackTheBytesThatWerePutIn) {
  start();
  // 0xFD is no CP932 character: the label shows a stand-in, and still gives back the bytes.
  const std::string bytes("C:\\ \xFD\\");
  // A hex escape takes in every hex digit that follows it, so the length is checked to be sure
  // that \xFD ended at the backslash: C, colon, backslash, space, 0xFD, backslash.
  ASSERT_EQ(bytes.size(), 6u);
  window->set_text("lbl_nifterm", bytes);
  EXPECT_EQ(window->text("lbl_nifterm"), bytes);
  ui::HeadlessForm headless;
  headless.set_text("lbl_nifterm", bytes);
  EXPECT_EQ(window->text("lbl_nifterm"), headless.text("lbl_nifterm"));
}

// Opens the help from several controls, by mouse and by Alt+H, and expects the window's focus on
// the same control after it closes. The mouse cases matter because a click can move the focus to
// the help button itself.
TEST_F(MainWindowTest, OnceTheHelpIsClosedTheKeyboardIsBackOnTheControlItWasOn) {
  start();
  show();
  struct Case {
    const char* control;
    bool by_mouse;  // else by the access key
  };
  for (const Case& c : {Case{"txt_id", false}, Case{"chk_news(3)", false}, Case{"txt_pass", true},
                        Case{"cmd_go(0)", true}}) {
    SCOPED_TRACE(c.control);
    // An access key reaches only the active window (an earlier test's may still hold it).
    window->activateWindow();
    ASSERT_TRUE(test::has_keyboard(&*window));
    get<QWidget>(c.control)->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), get<QWidget>(c.control));
    // Set from inside the handler, which runs while the help is open. It shows that the help
    // really had the keyboard; otherwise a focus that never moved would pass as one that came
    // back.
    bool help_had_it = false;
    test::when_modal([&](QWidget* help) {
      // The help takes the keyboard once its text is in, a moment after it opens.
      help_had_it = help != nullptr &&
                    test::wait_for([&] { return help->isAncestorOf(QApplication::focusWidget()); });
    });
    if (c.by_mouse) {
      QTest::mouseClick(go(2), Qt::LeftButton);
    } else {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
    }
    ASSERT_TRUE(test::wait_for([&] { return help_had_it; }));
    EXPECT_TRUE(test::wait_for([&] { return QApplication::activeModalWidget() == nullptr; }));
    // Offscreen, nothing hands the activation back when the help window closes.
    EXPECT_EQ(window->focusWidget(), get<QWidget>(c.control));
  }
}

// The file is removed twice in each round. The first time lets start() begin from the defaults, as
// a tick saved in the round before would be undone by the click. The second time makes sure that
// the lines read afterwards were written by the button and not by start().
TEST_F(MainWindowTest, EachMainButtonSavesTheControlsFirst) {
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    fs::remove(ini());
    start();
    news(5)->click();
    get<QCheckBox>("chk_midoku")->click();
    fs::remove(ini());
    if (index == 2) test::when_modal([](QWidget*) {});
    go(index)->click();
    EXPECT_EQ(settings_line("NEWSDATA05"), "NEWSDATA05 =  1");
    EXPECT_EQ(settings_line("MIDOKURC"), "MIDOKURC =  0");
    EXPECT_EQ(end_requests, index == 1 ? 1 : 0);
    // One fixture serves all three rounds, so its records are emptied by hand.
    end_requests = 0;
    messages.clear();
  }
}

TEST_F(MainWindowTest, ClosingThroughTheFrameSavesNothing) {
  start();
  show();
  news(5)->click();
  // start() has written a file; with that gone, any file found at the end must have been saved by
  // the closing.
  fs::remove(ini());
  QTest::keyClick(&*window, Qt::Key_Escape);  // Escape does not close it
  EXPECT_TRUE(window->isVisible());
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(fs::exists(ini()));
  EXPECT_EQ(end_requests, 0);
}

TEST_F(MainWindowTest, WrongNiftermDirectoryGivesTwoMessagesAndFocusOnTheButton) {
  start();
  show();
  box("txt_id")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
  // The result is not looked at, because the next line reports the number of messages if the wait
  // runs out.
  test::wait_for([&] { return messages.size() >= 2; });
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], sj(u8"Nifterm の位置を正しく設定して下さい"));
  EXPECT_EQ(messages[1], sj(u8"スクリプトは作成されませんでした"));
  EXPECT_EQ(QApplication::focusWidget(), get<QWidget>("cmd_nifterm"));
}

TEST_F(MainWindowTest, TypicalRunByKeyboardAlone) {
  make_nifterm();
  set_app_dir(home.dir());
  save_settings();
  Settings = SettingsRecord{};
  start();
  show();
  // Looks up the focused control at each press, since Tab and the access keys move it from one
  // press to the next.
  auto press = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, mods);
  };
  ASSERT_EQ(QApplication::focusWidget(), box("txt_script"));
  for (int i = 0; i < 4; ++i) press(Qt::Key_Tab);  // past the buttons and the option group
  press(Qt::Key_Space);                            // conference 1
  press(Qt::Key_Tab);
  press(Qt::Key_Tab);
  press(Qt::Key_Space);                             // conference 3
  // Starting on conference 3, fifteen presses reach conference 18, one more the help button and
  // the last one the id box. A change to the tab order breaks these counts, and the assertions on
  // the focus then say where.
  for (int i = 0; i < 17; ++i) press(Qt::Key_Tab);  // conferences 4 to 18, help
  ASSERT_EQ(QApplication::focusWidget(), box("txt_id"));
  QTest::keyClicks(box("txt_id"), "ab123456");
  press(Qt::Key_Tab);
  QTest::keyClicks(box("txt_pass"), "secret");
  press(Qt::Key_G, Qt::AltModifier);
  test::wait_for([&] { return !messages.empty(); });

  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], sj(u8"スクリプトは正常に作成されました"));
  const fs::path golden = fs::path(VSM_SOURCE_DIR) / "tests/golden/typical_1_and_3.lsc";
  EXPECT_EQ(test::read_file(home.path() / "nifterm" / "osterlin.lsc"), test::read_file(golden));
}

// No Nifterm directory is set, so Enter in a text box brings the same two messages as the generate
// button, the second of which is checked here.
TEST_F(MainWindowTest, EnterPressesGenerateAndAccessKeysPressTheirButtons) {
  start();
  show();
  box("txt_id")->setFocus();
  QTest::keyClick(box("txt_id"), Qt::Key_Return);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], sj(u8"スクリプトは作成されませんでした"));

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
  EXPECT_TRUE(test::wait_for([&] { return end_requests == 1; }));

  bool help_opened = false;
  test::when_modal([&](QWidget* w) { help_opened = w && w->objectName() == "frm_help"; });
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
  EXPECT_TRUE(test::wait_for([&] { return help_opened; }));

  // Offscreen, nothing hands the activation back when the help window closes.
  window->activateWindow();
  ASSERT_TRUE(test::has_keyboard(&*window));
  // The answer must be queued before the key is pressed, because the press asks for it. An empty
  // optional stands for a cancelled dialog.
  answers.push_back(std::nullopt);
  QTest::keyClick(&*window, Qt::Key_N, Qt::AltModifier);
  EXPECT_TRUE(test::wait_for([&] { return requests.size() == 1; }));
}

TEST_F(MainWindowTest, TheEmblemAnswersAClick) {
  start();
  show();
  QTest::mouseClick(get<QWidget>("Image1"), Qt::LeftButton);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], sj(u8"困ったときはVelmoraシリーズを！"));
}

TEST_F(MainWindowTest, WindowIsCentredOnTheScreen) {
  start();
  const QRect screen = window->screen()->geometry();
  // Worked out from the whole screen, not from the part that panels leave free. On a screen of 800
  // by 800 the halves are cut to whole pixels, which gives 144 and 198.
  EXPECT_EQ(window->pos(), QPoint((screen.width() - 511) / 2, (screen.height() - 404) / 2));
}

}  // namespace
