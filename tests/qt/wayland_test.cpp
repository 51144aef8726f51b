// What a Wayland compositor does differently: it hands the keyboard over a moment after a
// window shows (or, on a seat without one, never) and places every window itself, so each box
// and the help window must be a transient of the window it belongs to. Run under a headless
// weston by the test command; under other platforms it holds the same rules.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWindow>
#include <memory>

#include "platform/message.h"
#include "qt/dialogs.h"
#include "qt/help_window.h"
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

}  // namespace
