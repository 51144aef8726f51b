#pragma once

// A control's name for screen readers where the system's accessibility layer would not take it
// from the label before it: the control answers for itself with its standard accessible object,
// under the name given.

#include <windows.h>

#include <string>

namespace ui::win32 {

// From now until the control is destroyed.
void give_accessible_name(HWND control, const std::wstring& name);

}  // namespace ui::win32
