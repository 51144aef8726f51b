#include "window/form.h"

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

}  // namespace ui
