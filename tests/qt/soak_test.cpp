// Many presses in one run: no descriptor or window is left behind, and the last output is the
// same as the first.

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include "settings/settings.h"
#include "window_support.h"

namespace fs = std::filesystem;

namespace {

// Descriptors of open files. Qt's worker threads come and go with an event descriptor each,
// so those are left out.
int open_files() {
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = fs::read_symlink(e.path(), ec).string();
    if (target.starts_with('/') && !target.starts_with("/dev/") && !target.starts_with("/proc/")) {
      ++n;
    }
  }
  return n;
}

class SoakTest : public ::testing::Test, public test::UiFixture {};

TEST_F(SoakTest, AThousandGeneratesAndHelpOpeningsLeaveNothingBehind) {
  const fs::path nifterm = home.path() / "nifterm";
  fs::create_directory(nifterm);
  test::write_file(nifterm / "nifterm.exe", "");
  test::write_file(home.path() / "TRESKALO.TXT", test::sj(u8"ヘルプ\r\n二行目\r\n"));
  start();
  Settings.nifterm_dir =
      platform::utf8_to_cp932(nifterm.string()).value() + platform::kDirSeparator;
  ui::qt::control<QWidget>(&*window, "chk_news", 1)->setProperty("checked", true);
  auto* go = ui::qt::control<QPushButton>(&*window, "cmd_go", 0);
  auto* help = ui::qt::control<QPushButton>(&*window, "cmd_go", 2);

  // One round first, so that what Qt makes once on first use is already there.
  go->click();
  test::when_modal([](QWidget*) {});
  help->click();
  const std::string first_script = test::read_file(nifterm / "osterlin.lsc");
  const std::string first_settings = test::read_file(ini());
  const int files = open_files();
  const auto windows = QApplication::topLevelWidgets().size();

  constexpr int kPresses = 1000;
  int help_texts_right = 0;
  for (int i = 0; i < kPresses; ++i) {
    go->click();
    test::when_modal([&](QWidget* w) {
      if (w && w->findChild<QPlainTextEdit*>("txt_help")->toPlainText() ==
                   test::q(u8"ヘルプ\n二行目\n")) {
        ++help_texts_right;
      }
    });
    help->click();
  }
  EXPECT_EQ(help_texts_right, kPresses);
  EXPECT_EQ(messages.size(), static_cast<std::size_t>(kPresses + 1));
  EXPECT_EQ(open_files(), files);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
  EXPECT_EQ(test::read_file(nifterm / "osterlin.lsc"), first_script);
  EXPECT_EQ(test::read_file(ini()), first_settings);
}

}  // namespace
