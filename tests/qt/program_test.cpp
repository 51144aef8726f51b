// The program's start-up as main() runs it: nothing of Qt's Japanese texts is there until
// start_program puts it there.

#include <gtest/gtest.h>

#include <filesystem>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTranslator>

#include "platform/message.h"
#include "qt/program.h"
#include "window_support.h"

namespace {

TEST(StartProgram, InstallsQtsJapaneseTextsAndShowsTheLoadedWindow) {
  test::CoreFixture core;
  // "Cancel" as Qt's standard buttons say it: English until the translation is in.
  const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
  ASSERT_EQ(cancel(), "Cancel");
  auto window = ui::qt::start_program([&] { set_app_dir(core.home.dir()); });
  EXPECT_EQ(cancel(), test::q(u8"キャンセル"));
  EXPECT_NE(qApp->findChild<QTranslator*>(), nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(std::filesystem::exists(core.home.path() / "TALVENKO.INI"));
  // A desktop ties the window to the menu's entry, and so to its icon, by this name.
  const std::filesystem::path entry = VSM_DESKTOP_ENTRY;
  EXPECT_TRUE(std::filesystem::exists(entry));
  EXPECT_EQ(QGuiApplication::desktopFileName().toStdString() + ".desktop", entry.filename());
  window.reset();
  platform::set_message_handler(nullptr);
}

}  // namespace
