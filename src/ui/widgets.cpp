#include "ui/widgets.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/cp932.h"

namespace ui {

void ValueCheckBox::setValue(double value) {
  if (value == 0) {
    setCheckState(Qt::Unchecked);
  } else if (value == 1) {
    setCheckState(Qt::Checked);
  } else {
    other_value_ = value;
    setCheckState(Qt::PartiallyChecked);
  }
}

double ValueCheckBox::value() const {
  switch (checkState()) {
    case Qt::Unchecked:
      return 0;
    case Qt::Checked:
      return 1;
    default:
      return other_value_;
  }
}

void ValueCheckBox::nextCheckState() {
  // The user only ever gives 0 or 1; a greyed tick is cleared like a tick.
  const bool was_ticked = checkState() != Qt::Unchecked;
  setTristate(false);
  setCheckState(was_ticked ? Qt::Unchecked : Qt::Checked);
}

Picture::Picture(const QPixmap& pixmap, QWidget* parent) : QWidget(parent), pixmap_(pixmap) {
  setCursor(Qt::PointingHandCursor);
}

void Picture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawPixmap(rect(), pixmap_);
}

void Picture::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

Frame::Frame(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
  setFocusPolicy(Qt::NoFocus);
}

void Frame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics(font());
  const int line_y = metrics.height() / 2;
  // An etched line: dark, with a light one inside it.
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(QRect(0, line_y, width() - 2, height() - line_y - 2));
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(QRect(1, line_y + 1, width() - 2, height() - line_y - 2));
  if (title_.isEmpty()) return;
  const QRect caption(kCaptionLeft, 0, metrics.horizontalAdvance(title_) + 2, metrics.height());
  painter.fillRect(caption, palette().color(QPalette::Window));
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, title_);
}

QValidator::State Cp932Validator::validate(QString& input, int&) const {
  const QString outside = characters_outside_cp932(input);
  if (outside.isEmpty()) return Acceptable;
  emit refused(outside);
  return Invalid;
}

}  // namespace ui
