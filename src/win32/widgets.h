#pragma once

// What the native controls do beyond the system's own: each control's notifications reach its
// code here, which follows the window layer's rules (window/controls.h). The window's procedure
// only routes; the builder only builds.

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "win32/builder.h"

namespace ui::win32 {

// A check box's number, and the number shown: BS_3STATE, so that a click changes nothing until
// check_box_clicked has asked the rule.
double check_box_value(const BuiltControl& box);
void set_check_box_value(BuiltControl& box, double value);

// Selects an option button and clears the others of its group.
void select_option(BuiltForm& form, BuiltControl& option);
// An option group is one tab stop: its selected button.
void keep_one_tab_stop(BuiltForm& form, const std::string& group);

// The control `c`, just created in `form`, given what it does beyond the system's own: a text
// box its guard, a path label its drawing, a check box or option button its value.
void control_made(BuiltForm& form, BuiltControl& c);

// A WM_COMMAND notification `code` of the control `c`, handled by the control's own code. True
// when it is a click for the window logic (a picture's or label's STN_CLICKED is the same code
// as a button's BN_CLICKED).
bool control_notified(BuiltForm& form, BuiltControl& c, int code);

// Visual styles draw a check box's or option button's caption black whatever WM_CTLCOLORSTATIC
// says, so one with a colour in the table draws itself at NM_CUSTOMDRAW: the themed box, then
// the caption in the table's colour over `back`. The answer to the notification; a control
// without a colour, or without a theme, is left to its own drawing.
LRESULT draw_coloured_caption(const BuiltControl& c, const NMCUSTOMDRAW& draw, COLORREF back);

}  // namespace ui::win32
