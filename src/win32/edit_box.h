#pragma once

// Single-line boxes that refuse, as typed, pasted, dropped or committed by an input method, what
// the script cannot carry, and give the window logic their exact bytes. What a box takes and
// gives back are the window layer's rules (window/input.h); a box here only tells them which
// way an edit came and does what they answer.

#include <windows.h>

#include <string>

#include "window/form.h"
#include "window/refusal.h"

namespace ui::win32 {

// Makes the EDIT control `box` the box `def` describes: its password echo, typing limit, whether
// it takes an input method, how its edits are judged and taken; its refusals wait in `refusals`
// until the event that brought them is over.
void make_edit_box(HWND box, const ControlDef& def, PendingRefusal& refusals);
// The program's own bytes: shown whole, even beyond the typing limit, and given back byte for
// byte while the user leaves them alone.
void put_bytes(HWND box, const std::string& cp932);
// The bytes of what the box has taken.
std::string box_bytes(HWND box);
// The parent's EN_CHANGE, where every edit is judged once, however it came: one that brought in
// what the box refuses is undone, the selection put back; what it took is taken in the rules'
// form.
void text_changed(HWND box);
// Before a press: the composition of the focused box among those of `refusals` is committed,
// and a refusal still waiting there is told.
void settle_input(PendingRefusal& refusals);

}  // namespace ui::win32
