#pragma once

// The rules of the controls that every face follows: what a check box holds and what a click
// does to it, which option buttons are one group, and where the keyboard goes back to. A face
// shows what these answer and asks them again at each of its own notifications.

#include <string>
#include <vector>

#include "window/form.h"

namespace ui {

// What a check box shows.
enum class Tick { none, ticked, greyed };

// A check box holds a number: 0 unticked, 1 ticked, and any other value shown greyed and read
// back unchanged until the user clicks the box.
inline constexpr double kGreyedValue = 2;  // what a greyed tick stands for before any is put in
Tick tick_for(double value);
// The number of a box that shows `shown`; `greyed_value` is the one last put in.
double check_value(Tick shown, double greyed_value);
// The user only ever gives 0 or 1: a greyed tick is cleared like a tick.
Tick after_click(Tick shown);

// The option group of an option button: the frame that holds it, or "" for the window's own,
// so that every option outside a frame is one group.
std::string option_group(const ControlDef& option);
// The option buttons of `form` in `group`, in the table's order.
std::vector<const ControlDef*> option_group_members(const FormDef& form, const std::string& group);
// Every option group of `form`, each once, in the table's order.
std::vector<std::string> option_groups(const FormDef& form);

}  // namespace ui
