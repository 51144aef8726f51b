/*
 * Holds the check box and option group rules as plain functions of numbers and the form's table,
 * with no window and no state of their own. The groups are worked out from the table again at each
 * call.
 */
#include "window/controls.h"

#include <algorithm>

namespace ui {

Tick tick_for(double value) {
  // The comparison is exact, so 0.5 and -1 both show greyed.
  if (value == 0) return Tick::none;
  if (value == 1) return Tick::ticked;
  return Tick::greyed;
}

double check_value(Tick shown, double greyed_value) {
  switch (shown) {
    case Tick::none:
      return 0;
    case Tick::ticked:
      return 1;
    case Tick::greyed:
      return greyed_value;
  }
  return 0;
}

// No click leads to grey; that comes only from a number put in.
Tick after_click(Tick shown) { return shown == Tick::none ? Tick::ticked : Tick::none; }

std::string option_group(const ControlDef& option) {
  return option.container != nullptr ? option.container : "";
}

// The pointers lead into the form's own table and hold only as long as its entries stay in place.
std::vector<const ControlDef*> option_group_members(const FormDef& form, const std::string& group) {
  std::vector<const ControlDef*> members;
  for (const ControlDef& c : form.controls) {
    if (c.kind == Kind::OptionButton && option_group(c) == group) members.push_back(&c);
  }
  return members;
}

std::vector<std::string> option_groups(const FormDef& form) {
  std::vector<std::string> groups;
  for (const ControlDef& c : form.controls) {
    if (c.kind != Kind::OptionButton) continue;
    if (std::ranges::find(groups, option_group(c)) == groups.end()) {
      groups.push_back(option_group(c));
    }
  }
  return groups;
}

}  // namespace ui
