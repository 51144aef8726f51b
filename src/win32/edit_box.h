#pragma once

// Single-line boxes that refuse, as typed or pasted, what the script cannot carry: characters
// CP932 cannot hold and control characters, line breaks among them. A refused edit leaves the
// earlier text and tells the user once, in the words every face uses.

#include <windows.h>

#include <string>

namespace ui::win32 {

void guard_input(HWND box);
// The program's own text: taken as it is, never judged.
void put_text(HWND box, const std::wstring& text);
// The parent's EN_CHANGE: an edit that came by another way (an input method, a drop) and
// brought in what the box refuses is undone.
void text_changed(HWND box);

}  // namespace ui::win32
