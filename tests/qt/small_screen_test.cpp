// On a screen smaller than the windows (640 x 360, as a 1280 x 720 screen at scale 2): nothing
// the user needs lies off the screen.

#include <gtest/gtest.h>

#include <QScreen>
#include <cstdlib>

#include "qt/help_window.h"
#include "settings/settings.h"
#include "window_support.h"

namespace {

class SmallScreenTest : public ::testing::Test, public test::UiFixture {
 protected:
  void SetUp() override {
    start();
    area = window->screen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(640, 360));  // this executable's own screen
  }
  QRect area;
};

TEST_F(SmallScreenTest, MainWindowKeepsItsTitleBarOnTheScreen) {
  show();
  const QRect frame = window->frameGeometry();
  ASSERT_GT(frame.height(), area.height());
  EXPECT_EQ(frame.top(), area.top());
  EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);  // still centred across
}

TEST_F(SmallScreenTest, HelpWindowMovesJustEnoughToLieOnTheScreen) {
  set_app_dir(home.dir());
  ui::qt::HelpWindow help(&*window);
  help.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
  const QRect frame = help.frameGeometry();
  // Its fixed place (254, 122) would put its right part and its foot off the screen.
  EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y();
  EXPECT_EQ(frame.right(), area.right());
  EXPECT_EQ(frame.bottom(), area.bottom());
}

}  // namespace
