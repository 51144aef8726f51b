#pragma once

// The native path label: a static control that draws its text on one line as the window
// layer's rule (window/path_label.h) chooses, the end of a long path with "…" in front. Its
// window text stays the whole path, for a screen reader, and a tooltip shows it whole.

#include <windows.h>

#include <string>

namespace ui::win32 {

// Makes the static control `label` a path label; its tooltip belongs to the label's parent.
void make_path_label(HWND label);
// What the label draws of its text, at its width and in its font.
std::wstring path_label_shown(HWND label);

}  // namespace ui::win32
