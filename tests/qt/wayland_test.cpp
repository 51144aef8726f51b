// What a Wayland compositor does differently: it hands the keyboard over a moment after a
// window shows (or, on a seat without one, never) and places every window itself, so each box
// and the help window must be a transient of the window it belongs to. Run under a headless
// weston by the test command; under other platforms it holds the same rules.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QWindow>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/message.h"
#include "qt/dialogs.h"
#include "qt/help_window.h"
#include "qt/wayland.h"
#include "settings/settings.h"
#include "window_support.h"

namespace {

class WaylandTest : public ::testing::Test, public test::UiFixture {
 protected:
  // Shown, as far as the platform tells: under Wayland the window may not have the keyboard.
  void show_unactivated() {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&*window));
  }
};

TEST_F(WaylandTest, AMessageIsATransientOfTheWindowOnScreen) {
  start();
  show_unactivated();
  EXPECT_EQ(ui::qt::message_owner(), &*window);
  ui::qt::install_message_box();
  QWindow* parent = nullptr;
  bool shown = false;
  test::when_modal([&](QWidget* modal) {
    ASSERT_NE(modal, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
    shown = qobject_cast<QMessageBox*>(modal) != nullptr;
    parent = modal->windowHandle()->transientParent();
  });
  platform::message_box("Velmora");
  EXPECT_TRUE(shown);
  EXPECT_EQ(parent, window->windowHandle());
  platform::set_message_handler(nullptr);
}

TEST_F(WaylandTest, TheHelpWindowIsATransientOfTheMainWindow) {
  start();
  show_unactivated();
  ui::qt::HelpWindow help(&*window);
  // A text in the box: Qt 6.4 asks the Wayland input method where an empty box's cursor goes,
  // which crashes on a seat without a keyboard (see README).
  help.load();
  help.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
  EXPECT_EQ(help.windowHandle()->transientParent(), window->windowHandle());
}

// Qt's own decoration under Wayland (bradient, Qt 6.4) lays the title out in the default font
// but draws it 14 pixels high, centred on the bar as laid out, clipped before its three
// 18-pixel buttons (5 apart, 8 from the edge, 5 before the title) and the 3-pixel border:
// the box is wide enough for the title so drawn, whole.
TEST_F(WaylandTest, AMessageIsWideEnoughForItsWholeTitleInQtsDecoration) {
  if (QGuiApplication::platformName() != QStringLiteral("wayland")) GTEST_SKIP() << "not Wayland";
  start();
  show_unactivated();
  std::unique_ptr<QMessageBox> box(ui::qt::make_message_box(&*window, QStringLiteral("OK")));
  box->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
  QFont drawn = QGuiApplication::font();
  drawn.setPixelSize(14);
  const int title = QFontMetrics(drawn).horizontalAdvance(box->windowTitle());
  const int laid_out = QFontMetrics(QFont()).horizontalAdvance(box->windowTitle());
  const int beside = 3 * 18 + 2 * 5 + 8 + 5 + 3;
  EXPECT_GE(box->width(), 2 * title - laid_out + 2 * beside) << title << " " << laid_out;
}

// The compositor's picture of its screen (weston-screenshooter); null if it gave none.
QImage screen_picture() {
  QTemporaryDir dir;
  QProcess shooter;
  shooter.setWorkingDirectory(dir.path());
  shooter.start(QStringLiteral("weston-screenshooter"), {});
  shooter.waitForFinished(10000);
  const QStringList shots = QDir(dir.path()).entryList({QStringLiteral("*.png")});
  return shots.size() == 1 ? QImage(dir.filePath(shots.front())) : QImage();
}

// The screen once it has changed from `before` and then stopped changing, the client painting
// meanwhile; null if it did not.
QImage next_picture(const QImage& before) {
  QImage last = before;
  bool moved = false;
  for (int i = 0; i < 100; ++i) {
    QTest::qWait(100);
    QImage now = screen_picture();
    if (now.isNull()) return now;
    if (moved && now == last) return now;
    moved = moved || now != before;
    last = std::move(now);
  }
  return {};
}

// The box around the topmost rows in which two pictures of the same size differ: the title bar
// lies above whatever else may change in a window, such as a blinking cursor.
QRect topmost_change(const QImage& a, const QImage& b) {
  QRect box;
  for (int y = 0; y < a.height(); ++y) {
    QRect row;
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) row |= QRect(x, y, 1, 1);
    }
    if (row.isEmpty() && !box.isEmpty()) break;
    box |= row;
  }
  return box;
}

// Qt's own title bar shows each window's title whole: on the compositor's own picture, what
// goes when the title goes is as wide as the title drawn whole, which bradient draws 14 pixels
// high in the default font. Cut, it loses its end at the bar's clip.
TEST_F(WaylandTest, QtsOwnTitleBarShowsEachWindowsTitleWhole) {
  if (qEnvironmentVariableIsEmpty("VSM_WESTON_SCREENSHOTS") ||
      !qEnvironmentVariableIsEmpty("VSM_WAYLAND_KEYBOARD")) {
    GTEST_SKIP() << "needs a headless weston that lets its clients take its picture";
  }
  ASSERT_TRUE(ui::qt::qt_draws_title_bars());  // weston offers no server-side decorations
  start();
  ui::qt::HelpWindow help;
  help.load();  // a text in the box: see TheHelpWindowIsATransientOfTheMainWindow
  std::unique_ptr<QMessageBox> box(ui::qt::make_message_box(nullptr, QStringLiteral("OK")));
  QFont drawn = QGuiApplication::font();
  drawn.setPixelSize(14);
  for (QWidget* w : std::initializer_list<QWidget*>{&*window, &help, box.get()}) {
    SCOPED_TRACE(w->objectName().toStdString() + " " + w->windowTitle().toStdString());
    const QImage empty = screen_picture();
    ASSERT_FALSE(empty.isNull()) << "weston-screenshooter gave no picture";
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QImage shown = next_picture(empty);
    const QString title = w->windowTitle();
    w->setWindowTitle(QStringLiteral(" "));  // a message box shows an empty one as the program's
    w->update();  // Qt repaints its title bar with the window's next frame
    const QImage untitled = next_picture(shown);
    w->setWindowTitle(title);
    w->update();
    const QImage titled = next_picture(untitled);
    w->hide();
    next_picture(titled);
    ASSERT_FALSE(untitled.isNull() || titled.isNull())
        << "the screen did not change as the title went and came";
    const QRect ink = topmost_change(titled, untitled);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.height(), 20) << "more than the title changed";
    const int whole = QFontMetrics(drawn).horizontalAdvance(title);
    EXPECT_GE(ink.width(), whole - 4) << "whole title " << whole;
    EXPECT_LE(ink.width(), whole + 2) << "whole title " << whole;
  }
}

// The keyboard goes back to the main window, on the control it was on, once the messages of a
// press are closed: after the picture's one message, and after a refused generation's two,
// which leave it on 「Niftermの位置」. Under Wayland only a seat with a keyboard shows it
// (weston.sh
// --keyboard): Qt's focus window there is the surface the compositor's keyboard entered.
TEST_F(WaylandTest, TheKeyboardComesBackToTheMainWindowAfterItsMessages) {
  if (QGuiApplication::platformName() == QStringLiteral("wayland") &&
      qEnvironmentVariableIsEmpty("VSM_WAYLAND_KEYBOARD")) {
    GTEST_SKIP() << "a seat without a keyboard activates no window";
  }
  start();
  show();
  ui::qt::install_message_box();
  struct Case {
    const char* press;
    int index;
    const char* focused_before;
    int boxes;
    const char* focused_after;
  };
  for (const Case& c : {Case{"Image1", -1, "txt_pass", 1, "txt_pass"},
                        Case{"cmd_go", 0, "txt_id", 2, "cmd_nifterm"}}) {
    SCOPED_TRACE(c.press);
    get<QWidget>(c.focused_before)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::wait_for(
        [&] { return QApplication::focusWidget() == get<QWidget>(c.focused_before); }));
    int boxes = 0;
    std::function<void(QWidget*)> answer = [&](QWidget* modal) {
      ASSERT_NE(modal, nullptr);
      // The box has the keyboard before it is answered, as a user would answer it.
      EXPECT_TRUE(
          test::wait_for([&] { return QGuiApplication::focusWindow() == modal->windowHandle(); }));
      if (++boxes < c.boxes) test::when_modal(answer);
    };
    test::when_modal(answer);
    QTest::mouseClick(get<QWidget>(c.press, c.index), Qt::LeftButton);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_TRUE(test::wait_for([&] {
      return QGuiApplication::focusWindow() == window->windowHandle() &&
             QApplication::focusWidget() == get<QWidget>(c.focused_after);
    })) << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName())
                                        : "no focus");
  }
  platform::set_message_handler(nullptr);
}

// Keys pressed on the real keyboard, through the compositor, reach the control that has the
// keyboard: typed over the script name's selected text, and Tab to the next stop. Pressed on
// weston's own X display (its X11 backend turns them into the seat's key events).
TEST_F(WaylandTest, RealKeysReachTheControlWithTheKeyboard) {
  const QString display = qEnvironmentVariable("VSM_WESTON_X_DISPLAY");
  if (display.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
    GTEST_SKIP() << "needs weston.sh --keyboard and xdotool";
  }
  start();
  show();
  auto* name = get<QLineEdit>("txt_script");
  ASSERT_TRUE(test::wait_for([&] { return QApplication::focusWidget() == name; }));
  ASSERT_TRUE(name->hasSelectedText());
  QProcess xdotool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  xdotool.setProcessEnvironment(env);
  // The pointer over weston's window, which then has the X keyboard (no window manager).
  QStringList args{QStringLiteral("mousemove"), QStringLiteral("512"), QStringLiteral("384"),
                   QStringLiteral("sleep"),     QStringLiteral("0.2"), QStringLiteral("key"),
                   QStringLiteral("--delay"),   QStringLiteral("20")};
  for (const char* key : {"n", "i", "g", "h", "t", "7", "Tab"}) args << QString::fromUtf8(key);
  xdotool.start(QStringLiteral("xdotool"), args);
  // The keys come through this process's own event loop: wait there, not in waitForFinished.
  ASSERT_TRUE(test::wait_for([&] { return xdotool.state() == QProcess::NotRunning; }));
  EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
  EXPECT_TRUE(test::wait_for([&] { return name->text() == QStringLiteral("night7"); }))
      << name->text().toStdString();
  EXPECT_TRUE(test::wait_for([&] {
    return QApplication::focusWidget() == get<QWidget>("cmd_go", 0);
  })) << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName())
                                      : "no focus");
}

// The real file dialog behind 「Niftermの位置」 opens and closes, its empty name box with the
// focus, on every seat: on one without a keyboard Qt 6.4's Wayland input method would crash
// as the box draws its cursor, and no Wayland input method is made there (qt/wayland.h).
TEST_F(WaylandTest, TheNiftermButtonOpensTheRealFileDialog) {
  ui::qt::set_file_dialog(nullptr);
  start();
  show_unactivated();
  QFileDialog* opened = nullptr;
  QString name_box;
  test::when_modal([&](QWidget* modal) {
    opened = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(opened));
    auto* name = opened->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->repaint();  // its cursor drawn, as the dialog shows
    name_box = name->text();
    opened->reject();
  });
  QTest::mouseClick(get<QWidget>("cmd_nifterm"), Qt::LeftButton);
  EXPECT_NE(opened, nullptr);
  EXPECT_TRUE(name_box.isEmpty());
  EXPECT_TRUE(Settings.nifterm_dir.empty());  // a cancel keeps the folder
}

// Qt draws its windows' title bars itself where the compositor does not offer to, unless told
// to draw none or to use another decoration than its own.
TEST(WaylandStart, QtDrawsTheTitleBarsWhereTheCompositorOffersNotTo) {
  using ui::qt::qt_draws_title_bars;
  const std::vector<std::string> bare{"wl_compositor", "wl_seat", "xdg_wm_base"};
  const std::vector<std::string> kwin{"wl_compositor", "xdg_wm_base", "zxdg_decoration_manager_v1"};
  EXPECT_TRUE(qt_draws_title_bars(bare, {}, {}));
  EXPECT_TRUE(qt_draws_title_bars(bare, "0", "bradient"));
  EXPECT_FALSE(qt_draws_title_bars(kwin, {}, {}));
  EXPECT_FALSE(qt_draws_title_bars(bare, "1", {}));
  EXPECT_FALSE(qt_draws_title_bars(bare, {}, "adwaita"));
  EXPECT_EQ(ui::qt::qt_draws_title_bars(),
            QGuiApplication::platformName() == QStringLiteral("wayland"));  // weston offers none
}

// A compositor with a seat keeps Qt's own choice of input method; one without gets a
// text-input protocol it does not offer, so Qt makes none of its own.
TEST(WaylandStart, ATextInputProtocolIsNamedOnlyWithoutASeat) {
  using G = std::vector<std::string>;
  EXPECT_EQ(ui::qt::text_input_without_seat({"wl_compositor", "wl_seat", "xdg_wm_base"}), "");
  EXPECT_EQ(ui::qt::text_input_without_seat({"wl_seat", "zwp_text_input_manager_v1"}), "");
  EXPECT_EQ(ui::qt::text_input_without_seat({"wl_compositor", "zwp_text_input_manager_v1"}),
            "zwp_text_input_v2");
  EXPECT_EQ(
      ui::qt::text_input_without_seat(G{"zwp_text_input_manager_v2", "zwp_text_input_manager_v1"}),
      "qt_text_input_method_v1");
  EXPECT_EQ(
      ui::qt::text_input_without_seat(G{"zwp_text_input_manager_v2", "zwp_text_input_manager_v1",
                                        "qt_text_input_method_manager_v1"}),
      "");
  // Under Wayland the program's start-up has named it as the compositor asks.
  if (QGuiApplication::platformName() == QStringLiteral("wayland")) {
    EXPECT_EQ(qEnvironmentVariableIsEmpty("VSM_WAYLAND_KEYBOARD"),
              qEnvironmentVariableIsSet("QT_WAYLAND_TEXT_INPUT_PROTOCOL"));
  }
}

}  // namespace
