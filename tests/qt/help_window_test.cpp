// The Qt help window: the file's lines as the box shows them, a missing file, edits forgotten,
// Enter closing it.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

#include "qt/help_window.h"
#include "settings/settings.h"
#include "window_support.h"

namespace fs = std::filesystem;

namespace {

using test::q;
using test::sj;

class HelpWindowTest : public ::testing::Test, public test::UiFixture {
 protected:
  HelpWindowTest() { set_app_dir(home.dir()); }
  fs::path help_file() const { return home.path() / "TRESKALO.TXT"; }
  // Opens the window as the help button does and hands it to `act` while it is open.
  void open_help(const std::function<void(QPlainTextEdit*, QPushButton*)>& act) {
    if (!window) start();
    bool opened = false;
    test::when_modal([&](QWidget* w) {
      ASSERT_NE(w, nullptr);
      opened = true;
      act(w->findChild<QPlainTextEdit*>("txt_help"), w->findChild<QPushButton*>("cmd_close"));
    });
    get<QPushButton>("cmd_go", 2)->click();
    EXPECT_TRUE(opened);
  }
  QString shown_text() {
    QString text;
    open_help([&](QPlainTextEdit* box, QPushButton*) { text = box->toPlainText(); });
    return text;
  }
};

TEST_F(HelpWindowTest, ThreeLinesShowWithAFourthEmptyLineToReach) {
  test::write_file(help_file(), sj(u8"一行目\r\ntwo\r\n三\r\n"));
  open_help([](QPlainTextEdit* box, QPushButton*) {
    EXPECT_EQ(box->toPlainText(), q(u8"一行目\ntwo\n三\n"));
    EXPECT_EQ(box->document()->blockCount(), 4);
    box->moveCursor(QTextCursor::End);
    EXPECT_EQ(box->textCursor().blockNumber(), 3);
    EXPECT_TRUE(box->textCursor().block().text().isEmpty());
  });
}

// As a DOS editor or a damaged copy leaves it: the NUL shows as a blank, the final Ctrl-Z not.
TEST_F(HelpWindowTest, ANulAndAFinalCtrlZLeaveEveryLineShown) {
  test::write_file(help_file(), std::string("a\0b\r\nc\r\n\x1A", 9));
  EXPECT_EQ(shown_text(), QString("a b\nc\n"));
}

TEST_F(HelpWindowTest, LongFileArrivesWholeThoughItIsPutInInPieces) {
  std::string file;
  QString expected;
  for (int i = 0; i < 20000; ++i) {
    file += std::to_string(i) + sj(u8" 行のソ表\r\n");
    expected += QString::number(i) + q(u8" 行のソ表\n");
  }
  ASSERT_GT(file.size(), 2u * 128 * 1024);
  test::write_file(help_file(), file);
  EXPECT_EQ(shown_text(), expected);
}

TEST_F(HelpWindowTest, EmptyFileGivesAnEmptyBox) {
  test::write_file(help_file(), "");
  EXPECT_EQ(shown_text(), "");
}

TEST_F(HelpWindowTest, MissingFileIsNamedInTheBox) {
  const QString text = shown_text();
  EXPECT_TRUE(text.contains(q(help_file()))) << text.toStdString();
  EXPECT_TRUE(text.contains(q(u8"見つかりません"))) << text.toStdString();
  EXPECT_TRUE(messages.empty());
}

TEST_F(HelpWindowTest, EditsAreForgottenAndTheFileIsReadAgain) {
  test::write_file(help_file(), "first\r\n");
  open_help([](QPlainTextEdit* box, QPushButton* close) {
    box->setFocus();
    QTest::keyClicks(box, "typed");
    EXPECT_TRUE(box->toPlainText().contains("typed"));
    close->click();
  });
  EXPECT_EQ(shown_text(), "first\n");
  test::write_file(help_file(), "second\r\n");
  EXPECT_EQ(shown_text(), "second\n");
  EXPECT_EQ(test::read_file(help_file()), "second\r\n");
}

TEST_F(HelpWindowTest, EnterClosesTheWindowFromTheTextBoxToo) {
  test::write_file(help_file(), "text\r\n");
  for (const bool from_box : {true, false}) {
    SCOPED_TRACE(from_box);
    bool still_open = true;
    open_help([&](QPlainTextEdit* box, QPushButton* close) {
      QWidget* target = from_box ? static_cast<QWidget*>(box) : close;
      QWidget* dialog = box->window();
      target->setFocus();
      QTest::keyClick(target, Qt::Key_Return);
      still_open = dialog->isVisible();
      EXPECT_EQ(box->toPlainText(), "text\n");  // no line break went into the box
    });
    EXPECT_FALSE(still_open);
  }
}

TEST_F(HelpWindowTest, OpensAtItsFixedPlace) {
  start();
  ui::qt::HelpWindow help(&*window);
  const QPoint origin = help.screen()->geometry().topLeft();
  EXPECT_EQ(help.pos(), origin + QPoint(254, 122));
}

TEST_F(HelpWindowTest, WhileTheTextLoadsTheWaitShowsAndWhatIsTypedIsDropped) {
  start();
  QLineEdit* id = window->findChild<QLineEdit*>("txt_id");
  id->setText("");
  id->setFocus();
  const auto type_a = [&] {  // a key for the main window, queued as one typed meanwhile
    QCoreApplication::postEvent(id,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  };
  ui::qt::HelpWindow help(&*window);
  help.load_started();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  type_a();
  QTest::keyClick(id, Qt::Key_B);  // and one handed over at once
  help.run_events();               // a pass of the events in the middle of the load
  type_a();                        // and one still queued when the load ends
  help.load_ended();
  QCoreApplication::processEvents();
  EXPECT_EQ(id->text(), "");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // After the load the keyboard is the user's again.
  type_a();
  QCoreApplication::processEvents();
  EXPECT_EQ(id->text(), "a");
}

// A text dragged onto a box while the help loads lands in neither window, and its source is told
// that it was not taken, also when the drag reached the box before the load began; once the text
// is in, a drop lands again.
TEST_F(HelpWindowTest, WhileTheTextLoadsWhatIsDroppedOnABoxIsDropped) {
  start();
  ui::qt::HelpWindow help(&*window);
  auto* id = window->findChild<QLineEdit*>("txt_id");
  auto* help_box = help.findChild<QPlainTextEdit*>("txt_help");
  ASSERT_NE(id, nullptr);
  ASSERT_NE(help_box, nullptr);
  id->setText("");
  const std::pair<QWidget*, std::function<std::string()>> boxes[] = {
      {id, [&] { return id->text().toStdString(); }},
      // The help box takes its drops on its viewport.
      {help_box->viewport(), [&] { return help_box->toPlainText().toStdString(); }},
  };
  const auto taken = [](QWidget* w) {
    QMimeData data;
    data.setText("x");
    QDragEnterEvent enter(w->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    return enter.isAccepted();
  };
  for (const auto& [box, text] : boxes) {
    SCOPED_TRACE(box->objectName().toStdString());
    // Qt sends a drop only to the box that took the drag's entry: this one was taken before.
    QMimeData early;
    early.setText("early");
    test::drag_over(box, early);
    help.load_started();
    test::drop_on(box, early);
    test::drop_text(box, "dropped");
    EXPECT_FALSE(taken(box));
    help.run_events();
    help.load_ended();
    QCoreApplication::processEvents();
    EXPECT_EQ(text(), "");
    EXPECT_TRUE(taken(box));
    test::drop_text(box, "later");
    EXPECT_EQ(text(), "later");
  }
}

TEST_F(HelpWindowTest, RunningTheEventsLetsWhatWaitsRunAndTheNextRunWaitsItsTurn) {
  start();
  ui::qt::HelpWindow help(&*window);
  help.clear_text();
  int fired = 0;
  QTimer::singleShot(0, [&] { ++fired; });
  help.run_events();
  EXPECT_EQ(fired, 1);
  // Just after a run the events are not due again: a line costs no pass through the loop.
  EXPECT_FALSE(help.events_due());
}

}  // namespace
