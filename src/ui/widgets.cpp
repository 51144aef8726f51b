#include "ui/widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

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

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  set_full_text(text);
}

void ElidedLabel::set_full_text(const QString& text) {
  setText(text);
  setToolTip(text);
  setAccessibleDescription(text);
}

QRect ElidedLabel::text_rect() const {
  // QLabel's own inset for a framed label: half an "x" from the frame.
  const int inset = indent() >= 0      ? indent()
                    : frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                                       : 0;
  return contentsRect().adjusted(margin() + inset, margin() + inset, -margin() - inset, -margin());
}

QString ElidedLabel::shown_text() const {
  return fontMetrics().elidedText(text(), Qt::ElideLeft, text_rect().width());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, text_rect(),
                        static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                        palette(), isEnabled(), shown_text(), foregroundRole());
}

QPoint kept_inside(const QRect& frame, const QRect& area) {
  // Right and bottom first, so that left and top win when the window is the larger.
  int x = std::min(frame.left(), area.right() - frame.width() + 1);
  int y = std::min(frame.top(), area.bottom() - frame.height() + 1);
  x = std::max(x, area.left());
  y = std::max(y, area.top());
  return {x, y};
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

namespace {

// The part of `after` that an edit of `before` put in: what is left between the longest common
// start and end, never splitting a surrogate pair.
QStringView inserted_part(QStringView before, QStringView after) {
  qsizetype start = 0;
  while (start < before.size() && start < after.size() && before[start] == after[start]) ++start;
  if (start > 0 && after[start - 1].isHighSurrogate()) --start;
  qsizetype end = 0;
  const qsizetype room = std::min(before.size(), after.size()) - start;
  while (end < room && before[before.size() - 1 - end] == after[after.size() - 1 - end]) ++end;
  if (end > 0 && after[after.size() - end].isLowSurrogate()) --end;
  return after.sliced(start, after.size() - start - end);
}

// One character of `text` from `i` on: a surrogate pair or a single unit.
qsizetype character_length(QStringView text, qsizetype i) {
  return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

Refusal judge(QStringView inserted) {
  Refusal r;
  int characters = 0;
  QString rest;  // for CP932 to judge
  for (qsizetype i = 0; i < inserted.size(); ++characters) {
    const QStringView ch = inserted.sliced(i, character_length(inserted, i));
    i += ch.size();
    const char32_t c = ch.size() == 2 ? QChar::surrogateToUcs4(ch[0], ch[1]) : ch[0].unicode();
    if (is_line_break(c)) {
      ++r.line_breaks;
    } else if (is_control(c)) {
      ++r.controls;
    } else if (ch[0].isSurrogate() && ch.size() == 1) {
      ++r.outside_cp932;  // half a pair is no character at all
    } else {
      rest += ch;
    }
  }
  r.several = characters > 1;
  // Most texts convert whole; only one that fails is looked at character by character.
  if (rest.isEmpty() || to_cp932(rest)) return r;
  for (qsizetype i = 0; i < rest.size();) {
    const qsizetype n = character_length(rest, i);
    if (!to_cp932(rest.mid(i, n))) ++r.outside_cp932;
    i += n;
  }
  return r;
}

}  // namespace

Cp932Validator::Cp932Validator(QLineEdit* box) : QValidator(box), box_(box), kept_(box->text()) {
  connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { kept_ = text; });
}

QValidator::State Cp932Validator::validate(QString& input, int&) const {
  const Refusal r = judge(inserted_part(kept_, input));
  if (!r.any()) return Acceptable;
  emit refused(r);
  return Invalid;
}

void Cp932Validator::put_text(const QString& text) {
  kept_ = text;
  box_->setText(text);
}

void put_text(QLineEdit* box, const QString& text) {
  if (auto* v = box->findChild<Cp932Validator*>(QString(), Qt::FindDirectChildrenOnly)) {
    v->put_text(text);
  } else {
    box->setText(text);
  }
}

}  // namespace ui
