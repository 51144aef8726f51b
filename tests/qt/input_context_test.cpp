// The Qt face's boxes with an input method of the platform's: a press commits the composition
// of the focused box through QInputMethod, which reaches the platform's input context. The
// offscreen platform has none of its own; it loads this one, a plugin built into the tests and
// named by QT_IM_MODULE before the application starts.

#include <gtest/gtest.h>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatforminputcontext.h>
#include <QtGui/qpa/qplatforminputcontextplugin_p.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QtPlugin>

#include "window_support.h"

namespace fs = std::filesystem;

namespace {

// Commits "x€", which the script cannot carry, into the box that has the focus, as an input
// method does when asked to finish its composition; counts how often it is asked.
class CountingInputContext final : public QPlatformInputContext {
 public:
  bool isValid() const override { return true; }
  void commit() override {
    ++commits;
    QInputMethodEvent event;
    event.setCommitString(test::q(u8"x€"));
    if (QWidget* focused = QApplication::focusWidget()) QApplication::sendEvent(focused, &event);
  }
  static inline int commits = 0;
};

}  // namespace

class CountingInputContextPlugin final : public QPlatformInputContextPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QPlatformInputContextFactoryInterface_iid FILE "input_context.json")

 public:
  QPlatformInputContext* create(const QString& key, const QStringList&) override {
    return key == QLatin1String("vsm-counting") ? new CountingInputContext : nullptr;
  }
};

Q_IMPORT_PLUGIN(CountingInputContextPlugin)

namespace {

using test::q;
using test::sj;

class InputContextTest : public ::testing::Test, public test::UiFixture {};

// A press that takes no focus away (Enter, an access key) commits the composition still open
// through the system's input method, with no commit of a test's own in its place.
TEST_F(InputContextTest, APressCommitsTheCompositionThroughThePlatformsInputContext) {
  ASSERT_NE(dynamic_cast<CountingInputContext*>(
                QGuiApplicationPrivate::platformIntegration()->inputContext()),
            nullptr)
      << "the platform did not load the counting input context";
  const fs::path dir = home.path() / "nifterm";
  fs::create_directory(dir);
  test::write_file(dir / "nifterm.exe", "");
  test::write_file(ini(), "NIFTERM = " + platform::utf8_to_cp932(dir.string()).value() + "/\r\n");
  start();
  show();
  auto* box = get<QLineEdit>("txt_script");
  box->setFocus();
  box->setText("ab");
  QInputMethodEvent composing(q(u8"x€"), {});
  QApplication::sendEvent(box, &composing);
  CountingInputContext::commits = 0;
  get<QPushButton>("cmd_go", 0)->click();  // as Enter presses it: the focus stays in the box
  QApplication::processEvents();
  EXPECT_EQ(CountingInputContext::commits, 1);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].rfind(sj(u8"日本語入力で確定しようとした文字列に、"), 0), 0u)
      << platform::cp932_to_utf8_shown(messages[0]);
  EXPECT_EQ(messages[1], sj(u8"スクリプトは正常に作成されました"));
  EXPECT_EQ(Settings.script_name, "ab");
}

}  // namespace

#include "input_context_test.moc"
