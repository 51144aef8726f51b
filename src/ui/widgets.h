#pragma once

// The few controls whose behaviour Qt's own widgets do not have.

#include <QCheckBox>
#include <QPixmap>
#include <QValidator>
#include <QWidget>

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

// Refuses an edit that would put a character CP932 cannot hold into the box; the box keeps
// its earlier text and `refused` names the characters.
class Cp932Validator final : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;

 signals:
  void refused(const QString& characters) const;
};

}  // namespace ui
