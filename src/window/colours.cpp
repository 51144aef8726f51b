#include "window/colours.h"

namespace ui {

std::optional<Rgb> shown_ground(const FormDef& form, const ControlDef* c, Colours colours) {
  if (colours == Colours::system) return std::nullopt;
  if (c != nullptr && c->back) return c->back;
  return form.back;
}

std::optional<Rgb> shown_text(const ControlDef& c, Colours colours) {
  if (colours == Colours::system) return std::nullopt;
  return c.fore;
}

}  // namespace ui
