#include "qt/edit_box.h"

#include <algorithm>

#include "qt/convert.h"

namespace ui {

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
