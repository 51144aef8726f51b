// The message box keeps the lines of a message as written, however long.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QScreen>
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
  std::unique_ptr<QMessageBox> box(ui::make_message_box(nullptr, text));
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

}  // namespace
