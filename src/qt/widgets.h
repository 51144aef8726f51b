#pragma once

// The few controls whose behaviour Qt's own widgets do not have.

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QRect>
#include <QWidget>

#include "window/controls.h"
#include "window/placement.h"

namespace ui::qt {

// A check box that holds a number as window/controls.h has it: a greyed tick for any value but
// 0 and 1, and a click as the rule answers.
class ValueCheckBox final : public QCheckBox {
  Q_OBJECT

 public:
  using QCheckBox::QCheckBox;
  void setValue(double value);
  double value() const;

 protected:
  void nextCheckState() override;
  // The whole rectangle the window gives the box answers a click, not only its text.
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

 private:
  double greyed_value_ = kGreyedValue;  // meaningful only while the box shows the greyed tick
};

// An option button whose whole rectangle answers a click, as a check box's does.
class OptionButton final : public QRadioButton {
  Q_OBJECT

 public:
  using QRadioButton::QRadioButton;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// A bordered one-line label that shows a path as path_label.h says: the end of a text too long
// for it, with "…" in front; text() stays the whole text, which is also the tooltip and the
// accessible name. It takes the keyboard, with a focus frame, so that a screen reader reads it.
class ElidedLabel final : public QLabel {
  Q_OBJECT

 public:
  ElidedLabel(const QString& text, QWidget* parent);
  void set_full_text(const QString& text);
  QString shown_text() const;  // what the label draws

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect text_rect() const;
};

// A small picture that answers a click, drawn pixel for pixel so that it stays sharp at any
// scale.
class Picture final : public QWidget {
  Q_OBJECT

 public:
  Picture(const QPixmap& pixmap, QWidget* parent);

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPixmap pixmap_;
};

// A frame with its caption on the top edge, drawn the same under every style: the caption
// starts where the window definition expects it, so pictures placed over it line up.
class Frame final : public QWidget {
  Q_OBJECT

 public:
  Frame(const QString& title, QWidget* parent);
  QString title() const { return title_; }
  void set_title(const QString& title) {
    title_ = title;
    update();
  }

  static constexpr int kCaptionLeft = 8;  // pixels

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
};

// Rectangles between Qt and the window layer's placement.
inline Rect rect_of(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }
inline QPoint qpoint(Point p) { return {p.x, p.y}; }

}  // namespace ui::qt
