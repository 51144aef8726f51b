#include "window/refusal.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/message.h"
#include "platform/text.h"

namespace ui {

using platform::jp;

namespace {

// The text names no cause the user did not take: the input method's commit is no paste.
const char8_t* how_it_came(Source source) {
  switch (source) {
    case Source::typed:
      return u8"入力しようとした文字列に、\n";
    case Source::input_method:
      return u8"日本語入力で確定しようとした文字列に、\n";
    case Source::pasted:
      break;
  }
  return u8"貼り付けなどで入力しようとした文字列に、\n";
}

}  // namespace

std::string refusal_message(const Refusal& r) {
  // A character the program cannot keep is named by what the user can do about it, not by the
  // code page, which means nothing to most users.
  const std::string advice = r.outside_cp932 > 0
                                 ? jp(r.several ? u8"\n使えない文字は、似た文字に置き換えて下さい。"
                                                : u8"\n似た文字に置き換えて入力して下さい。")
                                 : std::string();
  if (!r.several) {
    // One character can be of one kind only.
    const char8_t* what = r.line_breaks > 0 ? u8"改行は入力できません。"
                          : r.controls > 0  ? u8"制御文字は入力できません。"
                                            : u8"この文字は使えません。";
    return jp(what) + jp(u8"\nその文字は入力されませんでした。") + advice;
  }
  std::vector<const char8_t*> kinds;
  if (r.outside_cp932 > 0) kinds.push_back(u8"使えない文字");
  if (r.line_breaks > 0) kinds.push_back(u8"改行");
  if (r.controls > 0) kinds.push_back(u8"制御文字");
  std::string list;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) list += jp(i + 1 == kinds.size() ? u8"と" : u8"、");
    list += jp(kinds[i]);
  }
  return jp(how_it_came(r.source)) + list +
         jp(u8"が含まれています。\nその文字列は一文字も入力されませんでした。") + advice;
}

bool PendingRefusal::hold(const Refusal& refusal) {
  if (waiting_) return false;
  waiting_ = refusal;
  return true;
}

void PendingRefusal::tell() {
  // Taken out before it is shown: the message box runs events, and a refusal that comes
  // meanwhile is one of its own.
  const std::optional<Refusal> told = std::exchange(waiting_, std::nullopt);
  if (told) platform::message_box(refusal_message(*told));
}

}  // namespace ui
