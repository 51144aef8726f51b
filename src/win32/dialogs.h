#pragma once

// The modal boxes of the program behind small seams, so tests answer them from a script: the
// file-open dialog here, the message box through platform::set_message_handler.

#include <windows.h>

#include <functional>
#include <string>

#include "window/face.h"

namespace ui::win32 {

// Shows the core's messages in a box with one OK button, owned by `owner()`.
void install_message_box(std::function<HWND()> owner);

// "description|pattern" as the dialog takes it: NUL between the parts, two at the end.
std::wstring filter_for_dialog(const std::wstring& filter);

using FileDialog = std::function<FileChoice(HWND owner, const FileRequest& request)>;
// Replaces the file-open dialog; nullptr restores the real one.
void set_file_dialog(FileDialog dialog);
FileChoice open_file_dialog(HWND owner, const FileRequest& request);

// What GetOpenFileNameW's answer means: `chosen` its result, `error` CommDlgExtendedError()
// after it (0 for a cancel), `file` the name it filled in.
FileChoice file_choice(bool chosen, DWORD error, const wchar_t* file);
// The reason for a common dialog's error code, in CP932, with the code.
std::string file_dialog_failure(DWORD error);

}  // namespace ui::win32
