#pragma once

// Single-line boxes that refuse, as typed, pasted or dropped, what the script cannot carry:
// characters CP932 cannot hold and control characters, line breaks among them. A refused edit
// leaves the earlier text and tells the user once, in the words every face uses.

#include <QLineEdit>
#include <QString>
#include <QValidator>

#include "window/refusal.h"

namespace ui {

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
