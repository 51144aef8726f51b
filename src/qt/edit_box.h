#pragma once

// Single-line boxes that refuse, as typed, pasted, dropped or committed by an input method, what
// the script cannot carry, and give the window logic their exact bytes. What a box takes and
// gives back are the window layer's rules (window/input.h); a box here only tells them which
// way an edit came and does what they answer.

#include <QLineEdit>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "window/form.h"
#include "window/refusal.h"

namespace ui::qt {

class EditBox final : public QLineEdit {
  Q_OBJECT

 public:
  // A box as `def` describes it: its text, typing limit, password echo, and whether it takes
  // an input method.
  EditBox(const ControlDef& def, QWidget* parent);

  // The program's own bytes: shown whole, even beyond the typing limit, and given back byte for
  // byte while the user leaves them alone.
  void put_bytes(const std::string& cp932);
  std::string bytes() const;

  // A box that takes no input method says so to every input method that asks.
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class Guard;
  void refuse(const Refusal& refusal);

  const ControlDef& def_;
  Source source_ = Source::pasted;  // how the edit under way came: anything else is a paste
  QString kept_;                    // the text since its last change
  std::optional<std::string> put_;  // the bytes the program put in last
};

// The refusal waiting to be told in one window, a child of that window.
class RefusalsOf final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  PendingRefusal pending;
};

// Before a press in `window`: the composition of its focused box is committed through the input
// method, and a refusal still waiting is told.
void settle_input(QWidget* window);

// What commits the input method's composition; QInputMethod::commit unless a test gives its own,
// as an input context would do it where the platform has none (nullptr: the system's again).
void set_composition_commit(std::function<void()> commit);

}  // namespace ui::qt
