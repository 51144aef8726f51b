#include "window/form.h"

#include "window/path_label.h"

namespace ui {

std::string object_name(const char* name, int index) {
  std::string n(name);
  if (index >= 0) {
    n += '(';
    n += std::to_string(index);
    n += ')';
  }
  return n;
}

std::string object_name(const ControlDef& c) { return object_name(c.name, c.index); }

std::string screen_reader_name(const FormDef& form, const ControlDef& c) {
  const char* caption = c.text;  // a path label's: the path it shows, which the face keeps
  if (c.accessible_name != nullptr) {
    caption = c.accessible_name;
  } else if (c.named_by != nullptr) {
    caption = "";
    for (const ControlDef& other : form.controls) {
      if (object_name(other) == c.named_by) caption = other.text;
    }
  }
  std::string name(caption);
  if (!shows_path(c)) std::erase(name, '&');
  return name;
}

bool takes_keyboard_focus(const ControlDef& c) {
  switch (c.kind) {
    case Kind::TextBox:
    case Kind::MultiLineTextBox:
    case Kind::CheckBox:
    case Kind::OptionButton:
    case Kind::Button:
      return c.visible && !c.disabled;
    case Kind::Label:
      // The path is a stop of its own, so that the keyboard reaches what a screen reader reads.
      return shows_path(c) && c.visible && !c.disabled;
    default:
      return false;
  }
}

}  // namespace ui
