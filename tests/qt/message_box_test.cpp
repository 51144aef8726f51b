// The message box keeps the lines of a message as written, however long, and is wide enough for
// its whole title, however short.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <memory>

#include "window_support.h"

namespace {

using test::q;

TEST(MessageBoxTest, LinesAreNeitherWrappedNorCut) {
  test::qt_app();
  // Wider than half the screen, where QMessageBox would break the line itself.
  const QString longest =
      q(u8"選ばれたファイルの場所には、このプログラムで扱えない文字が含まれています。");
  const QString text = longest + "\n" + q(u8"別の場所を選んで下さい。");
  std::unique_ptr<QMessageBox> box(ui::qt::make_message_box(nullptr, text));
  box->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
  const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
  ASSERT_NE(label, nullptr);
  ASSERT_GT(label->fontMetrics().horizontalAdvance(longest), box->screen()->size().width() / 2);
  EXPECT_FALSE(label->wordWrap());
  EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(longest));
  EXPECT_GE(label->height(), 2 * label->fontMetrics().height());
  EXPECT_TRUE(box->screen()->availableGeometry().contains(box->frameGeometry()));
}

// The title's width in the bold title font, with room for the frame's icon and three buttons on
// both sides of a centred title.
int title_room(const QWidget& box) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(box.windowTitle()) +
         6 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
}

TEST(MessageBoxTest, ShortMessageLeavesTheWholeTitleInView) {
  test::qt_app();
  for (const QString& text : {q(u8"困ったときはVelmoraシリーズを！"), q(u8"済")}) {
    SCOPED_TRACE(text.toStdString());
    std::unique_ptr<QMessageBox> box(ui::qt::make_message_box(nullptr, text));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    ASSERT_EQ(box->windowTitle(), QString::fromUtf8(ui::kAppTitle));
    EXPECT_GE(box->minimumWidth(), title_room(*box));
    EXPECT_GE(box->width(), title_room(*box));
    // A new font makes QMessageBox size itself again, by its own narrower rule.
    QFont larger = box->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    box->setFont(larger);
    QCoreApplication::processEvents();
    EXPECT_GE(box->width(), title_room(*box));
    const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(text));
  }
}

}  // namespace
