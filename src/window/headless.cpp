/*
 * Keeps the main window's state in maps keyed by object name, so handlers can run without a window
 * system. The constructor fills them from FRM_MAIN; reads and writes then go by name, and file
 * requests are answered from a queue.
 */
#include "window/headless.h"

#include "platform/text.h"
#include "window/controls.h"
#include "window/tables.h"

namespace ui {

HeadlessForm::HeadlessForm() {
  for (const ControlDef& c : FRM_MAIN.controls) {
    const std::string name = object_name(c);
    switch (c.kind) {
      case Kind::CheckBox:
        values_[name] = c.value;
        break;
      case Kind::OptionButton:
        values_[name] = c.value;
        group_of_[name] = option_group(c);
        break;
      case Kind::TextBox:
      case Kind::Label:
        texts_[name] = platform::jp(reinterpret_cast<const char8_t*>(c.text));
        break;
      default:
        break;
    }
  }
}

double HeadlessForm::value(const std::string& control) const {
  const auto it = values_.find(control);
  return it != values_.end() ? it->second : 0;
}

void HeadlessForm::set_value(const std::string& control, double value) {
  const auto group = group_of_.find(control);
  // Setting an option to 0 clears that option alone and can leave its group with none selected;
  // another value, say 5, clears the group and is stored as 1.
  if (group != group_of_.end() && value != 0) {
    // One option of a frame is selected at a time.
    for (const auto& [other, frame] : group_of_) {
      if (frame == group->second) values_[other] = 0;
    }
    value = 1;
  }
  values_[control] = value;
}

std::string HeadlessForm::text(const std::string& control) const {
  const auto it = texts_.find(control);
  return it != texts_.end() ? it->second : std::string();
}

void HeadlessForm::set_text(const std::string& control, const std::string& cp932) {
  texts_[control] = cp932;
}

FileChoice HeadlessForm::ask_file(const FileRequest& request) {
  file_requests.push_back(request);
  // An empty queue acts like a user who cancels; the request is recorded either way.
  if (file_answers.empty()) return {.cancelled = true, .path = std::nullopt};
  FileChoice answer = file_answers.front();
  file_answers.pop_front();
  return answer;
}

}  // namespace ui
