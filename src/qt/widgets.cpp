/*
 * Draws and drives the custom controls: a check box backed by a number, a label that elides paths
 * at the front, a clickable picture and a captioned frame. The check box turns its number into a
 * Tick and that into Qt's check state, and goes the other way when read. The label keeps its full
 * text and works out the shortened one afresh at each painting.
 */
#include "qt/widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "window/path_label.h"

namespace ui::qt {

namespace {

Qt::CheckState check_state(Tick tick) {
  switch (tick) {
    case Tick::none:
      return Qt::Unchecked;
    case Tick::ticked:
      return Qt::Checked;
    case Tick::greyed:
      return Qt::PartiallyChecked;
  }
  return Qt::Unchecked;
}

Tick tick_of(Qt::CheckState state) {
  switch (state) {
    case Qt::Unchecked:
      return Tick::none;
    case Qt::Checked:
      return Tick::ticked;
    default:
      return Tick::greyed;
  }
}

}  // namespace

// setValue(5) shows the greyed tick and remembers the 5 for value(). A later 0 or 1 leaves the
// remembered number alone, so a click that brings the grey back brings the 5 back too.
void ValueCheckBox::setValue(double value) {
  const Tick tick = tick_for(value);
  if (tick == Tick::greyed) greyed_value_ = value;
  setCheckState(check_state(tick));
}

double ValueCheckBox::value() const { return check_value(tick_of(checkState()), greyed_value_); }

void ValueCheckBox::nextCheckState() {
  const Tick next = after_click(tick_of(checkState()));
  // Qt switches tristate on by itself when the partial state is set, but not off again, so it is
  // set to match at each click.
  setTristate(next == Tick::greyed);
  setCheckState(check_state(next));
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  set_full_text(text);
}

void ElidedLabel::set_full_text(const QString& text) {
  setText(text);
  setToolTip(text);
  setAccessibleName(text);
}

QRect ElidedLabel::text_rect() const {
  // QLabel's own inset for a framed label: half an "x" from the frame.
  const int inset = indent() >= 0      ? indent()
                    : frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                                       : 0;
  // With no indent set, a frame and an "x" 7 pixels wide, the text starts 3 pixels in from the
  // margin.
  return contentsRect().adjusted(margin() + inset, margin() + inset, -margin() - inset, -margin());
}

QString ElidedLabel::shown_text() const {
  const QFontMetrics metrics = fontMetrics();
  return QString::fromStdU16String(
      elide_front(text().toStdU16String(), text_rect().width(), [&](std::u16string_view part) {
        return metrics.horizontalAdvance(
            QString::fromUtf16(part.data(), static_cast<qsizetype>(part.size())));
      }));
}

// QLabel's own painting is not called, as it would draw the whole text(); the frame has to be
// drawn here as well.
void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, text_rect(),
                        static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                        palette(), isEnabled(), shown_text(), foregroundRole());
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = contentsRect().adjusted(1, 1, -1, -1);
    focus.backgroundColor = palette().color(backgroundRole());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

Picture::Picture(const QPixmap& pixmap, QWidget* parent) : QWidget(parent), pixmap_(pixmap) {
  setCursor(Qt::PointingHandCursor);
}

void Picture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawPixmap(rect(), pixmap_);
}

// The click counts on release, so dragging off the picture before letting go cancels it.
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
  // drawRect covers one pixel more than the width given: in a frame 100 pixels wide the dark line
  // spans columns 0 to 98 and the light one 1 to 99.
  painter.drawRect(QRect(0, line_y, width() - 2, height() - line_y - 2));
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(QRect(1, line_y + 1, width() - 2, height() - line_y - 2));
  if (title_.isEmpty()) return;
  const QRect caption(kCaptionLeft, 0, metrics.horizontalAdvance(title_) + 2, metrics.height());
  // Clears the lines behind the caption, so it has to come after them and before the text.
  painter.fillRect(caption, palette().color(QPalette::Window));
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, title_);
}

}  // namespace ui::qt
