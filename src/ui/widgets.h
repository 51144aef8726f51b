#pragma once

// The few controls whose behaviour Qt's own widgets do not have.

#include <QCheckBox>
#include <QLineEdit>
#include <QPixmap>
#include <QValidator>
#include <QWidget>

#include "window/refusal.h"

namespace ui {

// A check box that holds a number: 0 unticked, 1 ticked, and any other value (2 among them)
// shown as a greyed tick and read back unchanged until the user clicks the box, which then
// takes 0 or 1 again.
class ValueCheckBox final : public QCheckBox {
  Q_OBJECT

 public:
  using QCheckBox::QCheckBox;
  void setValue(double value);
  double value() const;

 protected:
  void nextCheckState() override;

 private:
  double other_value_ = 2;  // meaningful only while the box shows the greyed tick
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

  static constexpr int kCaptionLeft = 8;  // pixels

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
};

// Refuses an edit that would put into the box a line break, another control code or a
// character CP932 cannot hold; the box keeps its earlier text and `refused` says what was
// kept out. Only what an edit adds is judged: a text the program put in stays editable.
class Cp932Validator final : public QValidator {
  Q_OBJECT

 public:
  explicit Cp932Validator(QLineEdit* box);
  State validate(QString& input, int& pos) const override;

  // Shows the program's own text, which may hold characters the user could not enter.
  void put_text(const QString& text);

 signals:
  void refused(const ui::Refusal& refusal) const;

 private:
  QLineEdit* box_;
  QString kept_;  // the box's text since its last change
};

// The program's own text into `box`, through its validator when it has one.
void put_text(QLineEdit* box, const QString& text);

}  // namespace ui
