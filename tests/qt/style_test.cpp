// The windows under the desktop's colour scheme (the test command runs this under dark ones):
// every caption, box text, the help and a message readable, at least WCAG's 4.5:1 for text.
// A caption's pixels are found as those that change when its text goes, so that neither a
// frame's line nor a check box's square counts as text.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "qt/dialogs.h"
#include "qt/help_window.h"
#include "qt/widgets.h"
#include "window/form.h"
#include "window/tables.h"
#include "window_support.h"

namespace {

using test::q;

double luminance(QRgb c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Contrast, MatchesWcagsFigures) {
  EXPECT_NEAR(contrast(qRgb(0, 0, 0), qRgb(255, 255, 255)), 21.0, 1e-9);
  EXPECT_NEAR(contrast(qRgb(255, 255, 255), qRgb(255, 255, 255)), 1.0, 1e-9);
  EXPECT_NEAR(contrast(qRgb(0, 0, 255), qRgb(255, 255, 255)), 8.59, 0.01);
  EXPECT_NEAR(contrast(qRgb(118, 118, 118), qRgb(255, 255, 255)), 4.54, 0.01);
}

// The strongest contrast between a text pixel and the ground under it, over the pixels of `w`
// that change when `hide` takes its text away; 0 when none changes (a text not drawn at all).
double text_contrast(QWidget* w, const std::function<void()>& hide,
                     const std::function<void()>& restore) {
  QWidget* window = w->window();
  const QRect area(w->mapTo(window, QPoint(0, 0)), w->size());
  const QImage with = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
  hide();
  const QImage without = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
  restore();
  double best = 0;
  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) {
      const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
      if (a != b) best = std::max(best, contrast(a, b));
    }
  }
  return best;
}

// The same for any of the program's widgets that shows a text.
double text_contrast(QWidget* w) {
  if (auto* frame = qobject_cast<ui::qt::Frame*>(w)) {
    const QString title = frame->title();
    return text_contrast(
        w, [=] { frame->set_title({}); }, [=] { frame->set_title(title); });
  }
  if (auto* label = qobject_cast<QLabel*>(w)) {
    const QString text = label->text();
    return text_contrast(
        w, [=] { label->setText({}); }, [=] { label->setText(text); });
  }
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    const QString text = button->text();
    return text_contrast(
        w, [=] { button->setText({}); }, [=] { button->setText(text); });
  }
  if (auto* box = qobject_cast<QLineEdit*>(w)) {
    const QString text = box->text();
    box->deselect();  // the text itself, not the selection's ground, is measured
    return text_contrast(
        w, [=] { box->setText({}); }, [=] { box->setText(text); });
  }
  if (auto* box = qobject_cast<QPlainTextEdit*>(w)) {
    const QString text = box->toPlainText();
    return text_contrast(
        w, [=] { box->setPlainText({}); }, [=] { box->setPlainText(text); });
  }
  ADD_FAILURE() << "no text to measure in " << w->objectName().toStdString();
  return 0;
}

constexpr double kWcagText = 4.5;

class StyleTest : public ::testing::Test, public test::UiFixture {
 protected:
  void SetUp() override {
    // Under a dark scheme the test must really run under it, or it proves nothing.
    if (qEnvironmentVariableIsSet("VSM_EXPECT_DARK")) {
      const QPalette system = QApplication::palette();
      ASSERT_LT(system.color(QPalette::Window).lightness(), 100) << "the dark scheme is not on";
      ASSERT_GT(system.color(QPalette::WindowText).lightness(), 155);
    }
  }
};

TEST_F(StyleTest, EveryCaptionAndBoxOfTheMainWindowIsReadable) {
  start();
  window->set_text("lbl_nifterm", "/home/user/nifterm/");
  window->set_text("txt_id", "ABC01234");
  window->set_text("txt_pass", "secret");
  show();
  int measured = 0;
  for (const ui::ControlDef& c : ui::FRM_MAIN.controls) {
    const bool has_text = *c.text != '\0' || c.kind == ui::Kind::TextBox || c.border;
    if (!c.visible || c.kind == ui::Kind::Picture || !has_text) continue;
    QWidget* w = get<QWidget>(c.name, c.index);
    ASSERT_NE(w, nullptr);
    EXPECT_GE(text_contrast(w), kWcagText) << ui::object_name(c);
    ++measured;
  }
  EXPECT_GT(measured, 30);  // the captions were found, not skipped
}

TEST_F(StyleTest, TheHelpWindowIsReadable) {
  start();
  show();
  ui::qt::HelpWindow help(&*window);
  auto* text = ui::qt::control<QPlainTextEdit>(&help, "txt_help");
  ASSERT_NE(text, nullptr);
  text->setPlainText(q(u8"使い方 Nifterm の位置\n========"));
  help.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
  EXPECT_GE(text_contrast(text), kWcagText);
  EXPECT_GE(text_contrast(ui::qt::control<QWidget>(&help, "cmd_close")), kWcagText);
}

TEST_F(StyleTest, AMessageIsReadable) {
  start();
  show();
  std::unique_ptr<QMessageBox> box(
      ui::qt::make_message_box(&*window, q(u8"スクリプトは正常に作成されました")));
  box->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
  auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  ASSERT_NE(label, nullptr);
  EXPECT_GE(text_contrast(label), kWcagText);
  EXPECT_GE(text_contrast(box->button(QMessageBox::Ok)), kWcagText);
}

}  // namespace
