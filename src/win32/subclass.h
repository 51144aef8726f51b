#pragma once

// A control's own procedure before its class's, found through the control's user data.
// comctl32's SetWindowSubclass finds its chain through a window property on every message the
// control gets, and under Wine each look-up is a round trip to the server: hundreds of them
// before the main window's first paint.

#include <windows.h>

namespace ui::win32 {

// What the control gets, with the data it was put in with; it hands on what it leaves to the
// control's own procedure through next_proc.
using ControlProc = LRESULT (*)(HWND control, UINT message, WPARAM wp, LPARAM lp, void* data);

// Puts `proc` before the control's procedure; false where the control's user data is taken. It
// is taken off once the control has had WM_NCDESTROY, after `proc` has seen it.
bool subclass_control(HWND control, ControlProc proc, void* data);

// The control's own handling of a message that its ControlProc hands on.
LRESULT next_proc(HWND control, UINT message, WPARAM wp, LPARAM lp);

// The data `proc` was put before the control with; nullptr where it was not.
void* control_data(HWND control, ControlProc proc);

}  // namespace ui::win32
