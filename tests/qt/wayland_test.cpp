// What a Wayland compositor does differently: it hands the keyboard over a moment after a
// window shows (or, on a seat without one, never) and places every window itself, so each box
// and the help window must be a transient of the window it belongs to. Run under a headless
// weston by the test command; under other platforms it holds the same rules.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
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
