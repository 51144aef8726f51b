#include "qt/edit_box.h"

#include <QApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QTimer>
#include <QValidator>
#include <algorithm>
#include <climits>
#include <utility>

#include "platform/text.h"
#include "qt/convert.h"
#include "window/input.h"

namespace ui::qt {
namespace {

// Password boxes show "*" whatever the style would choose.
class StarPasswordStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

RefusalsOf* refusals_of(QWidget* window, bool make) {
  auto* r = window->findChild<RefusalsOf*>(QString(), Qt::FindDirectChildrenOnly);
  if (r == nullptr && make) r = new RefusalsOf(window);
  return r;
}

}  // namespace

// Every change of the box's text passes here: what the edit added is judged, and taken in the
// form the window layer gives it.
class EditBox::Guard final : public QValidator {
 public:
  explicit Guard(EditBox* box) : QValidator(box), box_(box) {}
  State validate(QString& input, int&) const override {
    const Edit edit = take_edit(utf16_of(box_->kept_), utf16_of(input), box_->def_, box_->source_);
    if (edit.refusal.any()) {
      box_->refuse(edit.refusal);
      return Invalid;
    }
    // Unit for unit, so the caret stays where the edit left it.
    if (edit.text != utf16_of(input)) input = qstring(edit.text);
    return Acceptable;
  }

 private:
  EditBox* box_;
};

EditBox::EditBox(const ControlDef& def, QWidget* parent)
    : QLineEdit(qs(def.text), parent), def_(def), kept_(text()) {
  connect(this, &QLineEdit::textChanged, this, [this](const QString& now) { kept_ = now; });
  if (def.max_length > 0) setMaxLength(def.max_length);
  setValidator(new Guard(this));
  if (def.password) {
    auto* style = new StarPasswordStyle;
    style->setParent(this);
    setStyle(style);
    setEchoMode(QLineEdit::Password);
  }
  // After the echo mode, which sets the input method's state of its own.
  if (!takes_input_method(def)) setAttribute(Qt::WA_InputMethodEnabled, false);
  if (def.entry == Entry::ascii) {
    setInputMethodHints(inputMethodHints() | Qt::ImhLatinOnly | Qt::ImhPreferLatin);
  }
}

void EditBox::put_bytes(const std::string& cp932) {
  const std::u16string shown = platform::cp932_to_utf16_shown(cp932);
  const int limit = typing_limit(def_.max_length, shown);
  // A box without a limit still holds no more than its maximum length, 32767 by default: a
  // longer value from the file must not be cut by setText.
  constexpr int kQtDefaultMaxLength = 32767;
  const int whole = static_cast<int>(std::min<std::size_t>(shown.size(), INT_MAX));
  setMaxLength(limit > 0 ? limit : std::max(kQtDefaultMaxLength, whole));
  kept_ = qstring(shown);  // the program's own text is not judged
  setText(kept_);
  put_ = cp932;
}

std::string EditBox::bytes() const { return box_bytes(utf16_of(text()), put_); }

QVariant EditBox::inputMethodQuery(Qt::InputMethodQuery query) const {
  // QLineEdit answers from its enabled and read-only states alone.
  if (query == Qt::ImEnabled && !takes_input_method(def_)) return false;
  return QLineEdit::inputMethodQuery(query);
}

void EditBox::keyPressEvent(QKeyEvent* event) {
  const During<Source> by(source_,
                          event->matches(QKeySequence::Paste) ? Source::pasted : Source::typed);
  QLineEdit::keyPressEvent(event);
}

void EditBox::inputMethodEvent(QInputMethodEvent* event) {
  const During<Source> by(source_, Source::input_method);
  QLineEdit::inputMethodEvent(event);
}

void EditBox::dropEvent(QDropEvent* event) {
  const During<Source> by(source_, Source::pasted);
  QLineEdit::dropEvent(event);
}

void EditBox::refuse(const Refusal& refusal) {
  RefusalsOf* refusals = refusals_of(window(), true);
  // Told once the event is over, not inside it.
  if (refusals->pending.hold(refusal)) {
    QTimer::singleShot(0, refusals, [refusals] { refusals->pending.tell(); });
  }
}

namespace {
std::function<void()>& composition_commit() {
  static std::function<void()> commit;
  return commit;
}
}  // namespace

void set_composition_commit(std::function<void()> commit) {
  composition_commit() = std::move(commit);
}

void settle_input(QWidget* window) {
  QWidget* focused = QApplication::focusWidget();
  if (qobject_cast<EditBox*>(focused) != nullptr && window->isAncestorOf(focused)) {
    if (composition_commit()) {
      composition_commit()();
    } else {
      QApplication::inputMethod()->commit();
    }
  }
  if (RefusalsOf* refusals = refusals_of(window, false)) refusals->pending.tell();
}

}  // namespace ui::qt
