// The Qt face's text boxes translating the window layer's input rules: which boxes take an input
// method, the full-width forms of the ASCII boxes and the JIS forms taken as CP932's, the
// wording by the way an edit came, one message for refusals that come together, a refusal told
// before a press, and the typing limit of a longer value from the file.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

#include "qt/edit_box.h"
#include "settings/text.h"
#include "window_support.h"

namespace fs = std::filesystem;

namespace {

using test::q;
using test::sj;

class EditBoxTest : public ::testing::Test, public test::UiFixture {
 protected:
  QLineEdit* box(const char* name) { return get<QLineEdit>(name); }
  QPushButton* go(int i) { return get<QPushButton>("cmd_go", i); }
  // A Nifterm folder the generator accepts, in the settings file the window starts from.
  void with_nifterm() {
    const fs::path dir = home.path() / "nifterm";
    fs::create_directory(dir);
    test::write_file(dir / "nifterm.exe", "");
    test::write_file(ini(), "NIFTERM = " + platform::utf8_to_cp932(dir.string()).value() + "/\r\n");
  }
  std::string settings_line(const std::string& key) {
    const std::string text = test::read_file(ini());
    const auto at = text.find("\r\n" + key + " = ");
    if (at == std::string::npos) return "<missing>";
    return text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
  }
  // The script box with the focus and "x€" composed but not committed after its text "ab",
  // in a started window whose Nifterm folder is right.
  QLineEdit* composing_in_script_box() {
    with_nifterm();
    start();
    show();
    QLineEdit* b = box("txt_script");
    b->setFocus();
    b->setText("ab");
    QInputMethodEvent composing(q(u8"x€"), {});
    QApplication::sendEvent(b, &composing);
    return b;
  }
};

// The messages as UTF-8, for a failure's report.
std::string told(const std::vector<std::string>& messages) {
  std::string all;
  for (const std::string& m : messages) all += platform::cp932_to_utf8_shown(m) + "\n--\n";
  return all;
}

enum class Way { Key, InputMethod, Paste, Drop };

void edit(QLineEdit* box, Way way, const QString& text) {
  switch (way) {
    case Way::Key: {  // one key that carries all of `text`
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
      QApplication::sendEvent(box, &press);
      break;
    }
    case Way::InputMethod: {
      QInputMethodEvent commit;
      commit.setCommitString(text);
      QApplication::sendEvent(box, &commit);
      break;
    }
    case Way::Paste:
      QGuiApplication::clipboard()->setText(text);
      box->paste();
      break;
    case Way::Drop:
      test::drop_text(box, text);
      break;
  }
}

// What the box answers an input method that asks whether it takes compositions.
bool answers_input_method(QLineEdit* box) {
  QInputMethodQueryEvent query(Qt::ImEnabled);
  QApplication::sendEvent(box, &query);
  return query.value(Qt::ImEnabled).toBool();
}

TEST_F(EditBoxTest, OnlyTheScriptNameTakesAnInputMethod) {
  start();
  struct Want {
    const char* box;
    bool input_method;
    bool latin_only;
  } const wants[] = {{"txt_script", true, false},
                     {"txt_id", false, true},
                     {"txt_pass", false, false},
                     {"txt_midoku", false, true}};
  for (const Want& want : wants) {
    SCOPED_TRACE(want.box);
    QLineEdit* b = box(want.box);
    EXPECT_EQ(b->testAttribute(Qt::WA_InputMethodEnabled), want.input_method);
    EXPECT_EQ(answers_input_method(b), want.input_method);
    EXPECT_EQ(b->inputMethodHints().testFlag(Qt::ImhLatinOnly), want.latin_only);
  }
}

struct AsciiCase {
  const char* name;
  const char* box;
  Way way;
  const char8_t* text;
  const char* shown;
};

void PrintTo(const AsciiCase& c, std::ostream* os) { *os << c.name; }

class AsciiBoxTest : public EditBoxTest, public ::testing::WithParamInterface<AsciiCase> {};

// What still arrives full-width goes in as ASCII, and the press stores it so.
TEST_P(AsciiBoxTest, FullWidthFormsAreTakenAsAscii) {
  const AsciiCase& c = GetParam();
  with_nifterm();
  start();
  show();
  QLineEdit* b = box(c.box);
  b->setFocus();
  b->clear();
  edit(b, c.way, q(c.text));
  EXPECT_EQ(b->text(), c.shown);
  go(0)->click();
  QApplication::processEvents();
  EXPECT_EQ(messages, std::vector<std::string>{sj(u8"スクリプトは正常に作成されました")});
  if (std::string_view(c.box) == "txt_midoku") {
    EXPECT_EQ(Settings.read_count, std::stoi(c.shown));
    EXPECT_EQ(settings_line("MIDOKUNUM"), "MIDOKUNUM = " + Str(std::stoi(c.shown)));
  } else if (std::string_view(c.box) == "txt_pass") {
    EXPECT_EQ(Settings.nifty_password, c.shown);
  } else {
    EXPECT_EQ(Settings.nifty_id, UpperCase(c.shown));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AsciiBoxTest,
    ::testing::Values(AsciiCase{"PastedCount", "txt_midoku", Way::Paste, u8"１２", "12"},
                      AsciiCase{"DroppedNegativeCount", "txt_midoku", Way::Drop, u8"－３", "-3"},
                      AsciiCase{"JisMinusSign", "txt_midoku", Way::Paste, u8"−７", "-7"},
                      AsciiCase{"CommittedCount", "txt_midoku", Way::InputMethod, u8"４５", "45"},
                      AsciiCase{"PastedId", "txt_id", Way::Paste, u8"ｎｉｆｔｙ", "nifty"},
                      AsciiCase{"TypedId", "txt_id", Way::Key, u8"ＡＢ１", "AB1"},
                      // The ¥ key of xkb's jp layouts and of a Mac's JIS keyboard; ￥ pasted.
                      AsciiCase{"YenKeyInId", "txt_id", Way::Key, u8"a¥", "a\\"},
                      AsciiCase{"YenKeyInPassword", "txt_pass", Way::Key, u8"p¥", "p\\"},
                      AsciiCase{"FullWidthYenPastedInPassword", "txt_pass", Way::Paste,
                                u8"C:￥NIFTERM¥", "C:\\NIFTERM\\"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every box takes 〜 (WAVE DASH) as CP932's 81 60, without a word, and shows it as CP932 does.
TEST_F(EditBoxTest, AWaveDashIsTakenAsCp932sCharacterInEveryBox) {
  start();
  for (const char* name : {"txt_script", "txt_id", "txt_pass", "txt_midoku"}) {
    SCOPED_TRACE(name);
    QLineEdit* b = box(name);
    b->clear();
    edit(b, Way::Paste, q(u8"a\u301Cb"));
    EXPECT_EQ(b->text(), q(u8"a\uFF5Eb"));
    EXPECT_EQ(window->text(name),
              "a\x81\x60"
              "b");
  }
  window->collect_settings();
  EXPECT_EQ(Settings.script_name,
            "a\x81\x60"
            "b");
  QApplication::processEvents();
  EXPECT_TRUE(messages.empty());
}

// The ¥ key in the script name gives the 0x5C it gives on Japanese Windows, which no file name
// holds: the press refuses the name with the name rule's own words, and writes no script.
TEST_F(EditBoxTest, AYenSignInTheScriptNameIsRefusedByTheNameRule) {
  with_nifterm();
  start();
  show();
  QLineEdit* b = box("txt_script");
  b->setFocus();
  b->setText("ab");
  edit(b, Way::Key, q(u8"¥"));
  EXPECT_EQ(b->text(), "ab\\");
  go(0)->click();
  QApplication::processEvents();
  ASSERT_FALSE(messages.empty()) << told(messages);
  EXPECT_EQ(messages[0], sj(u8"スクリプト名に \\ / : * ? \" < > | は使えません。\n"
                            u8"別の名前を指定して下さい。"))
      << told(messages);
  EXPECT_FALSE(fs::exists(home.path() / "nifterm" / "ab\\.lsc"));
}

struct WordingCase {
  const char* name;
  Way way;
  const char8_t* first_line;
};

void PrintTo(const WordingCase& c, std::ostream* os) { *os << c.name; }

class WordingTest : public EditBoxTest, public ::testing::WithParamInterface<WordingCase> {};

// The message names the way the characters came, and no other.
TEST_P(WordingTest, SeveralCharactersRefusedAreToldByHowTheyCame) {
  start();
  show();
  QLineEdit* b = box("txt_script");
  b->setFocus();
  b->setText("ab");
  edit(b, GetParam().way, q(u8"a€b"));
  EXPECT_EQ(b->text(), "ab");
  QApplication::processEvents();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            sj(GetParam().first_line) + sj(u8"使えない文字が含まれています。\n"
                                           u8"その文字列は一文字も入力されませんでした。\n"
                                           u8"使えない文字は、似た文字に置き換えて下さい。"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WordingTest,
    ::testing::Values(
        WordingCase{"Pasted", Way::Paste, u8"貼り付けなどで入力しようとした文字列に、\n"},
        WordingCase{"Dropped", Way::Drop, u8"貼り付けなどで入力しようとした文字列に、\n"},
        WordingCase{"Committed", Way::InputMethod, u8"日本語入力で確定しようとした文字列に、\n"},
        WordingCase{"OneKey", Way::Key, u8"入力しようとした文字列に、\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditBoxTest, EditsRefusedBeforeTheLoopRunsGiveOneMessage) {
  start();
  box("txt_script")->clear();
  edit(box("txt_id"), Way::Paste, "a\nb");
  edit(box("txt_script"), Way::InputMethod, q(u8"€"));
  EXPECT_TRUE(messages.empty());  // not inside the edit
  QApplication::processEvents();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(sj(u8"改行")), std::string::npos);
  // The next refusal is told again.
  edit(box("txt_script"), Way::InputMethod, q(u8"€"));
  QApplication::processEvents();
  EXPECT_EQ(messages.size(), 2u) << told(messages);
}

// A click on the generate button while a composition is pending: the input method commits it
// as the focus leaves the box, which is just before the press. Its refusal is told first, the
// press's result after it.
TEST_F(EditBoxTest, ACompositionCommittedByTheClickIsToldBeforeThePress) {
  QLineEdit* b = composing_in_script_box();
  // What the input method does when the focus leaves its box.
  const auto connection =
      QObject::connect(&test::qt_app(), &QApplication::focusChanged, [b](QWidget* old, QWidget*) {
        if (old != b) return;
        QInputMethodEvent commit;
        commit.setCommitString(q(u8"x€"));
        QApplication::sendEvent(b, &commit);
      });
  QTest::mouseClick(go(0), Qt::LeftButton);
  QObject::disconnect(connection);
  QApplication::processEvents();
  ASSERT_EQ(messages.size(), 2u) << told(messages);
  EXPECT_EQ(messages[0], sj(u8"日本語入力で確定しようとした文字列に、\n"
                            u8"使えない文字が含まれています。\n"
                            u8"その文字列は一文字も入力されませんでした。\n"
                            u8"使えない文字は、似た文字に置き換えて下さい。"));
  EXPECT_EQ(messages[1], sj(u8"スクリプトは正常に作成されました"));
  EXPECT_EQ(Settings.script_name, "ab");
}

// A press that takes no focus away (Enter, an access key) still commits the composition first,
// as an input context would when asked; the offscreen platform has none, so the test gives one.
TEST_F(EditBoxTest, APressCommitsACompositionStillOpenAndTellsItsRefusalFirst) {
  composing_in_script_box();
  int commits = 0;
  ui::qt::set_composition_commit([&] {
    ++commits;
    QInputMethodEvent commit;
    commit.setCommitString(q(u8"x€"));
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
  });
  go(0)->click();  // as Enter presses it: the focus stays in the box
  ui::qt::set_composition_commit(nullptr);
  QApplication::processEvents();
  EXPECT_EQ(commits, 1);
  ASSERT_EQ(messages.size(), 2u) << told(messages);
  EXPECT_EQ(messages[0].rfind(sj(u8"日本語入力で確定しようとした文字列に、"), 0), 0u);
  EXPECT_EQ(messages[1], sj(u8"スクリプトは正常に作成されました"));
  EXPECT_EQ(Settings.script_name, "ab");
}

// However the refused edit came, a press that follows before the loop runs tells it first.
TEST_F(EditBoxTest, ARefusalStillWaitingIsToldBeforeThePress) {
  start();
  edit(box("txt_id"), Way::Paste, "a\tb");
  go(0)->click();  // no Nifterm folder: two messages of its own
  QApplication::processEvents();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_NE(messages[0].find(sj(u8"制御文字")), std::string::npos);
  EXPECT_EQ(messages[2], sj(u8"スクリプトは作成されませんでした"));
}

// A value from the file longer than the box's limit is shown whole; shortened by one character,
// it can be typed back to its length, and no further.
TEST_F(EditBoxTest, ALongFileValueShortenedByOneCanBeTypedBackToItsLength) {
  test::write_file(ini(), "SCRIPTNAME = abcdefghij\r\n");
  start();
  show();
  QLineEdit* b = box("txt_script");
  ASSERT_EQ(b->text(), "abcdefghij");
  b->setFocus();
  b->end(false);
  QTest::keyClick(b, Qt::Key_Backspace);
  EXPECT_EQ(window->text("txt_script"), "abcdefghi");
  QTest::keyClicks(b, "kl");
  EXPECT_EQ(b->text(), "abcdefghik");
  EXPECT_EQ(window->text("txt_script"), "abcdefghik");
}

}  // namespace
