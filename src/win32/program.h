#pragma once

#include <windows.h>

#include <string>

namespace ui::win32 {

// Sets up the process for the windows: DPI awareness where no manifest gave it, the common
// controls, the message box.
void init_program();
// Writes a line to the console the program was started from, or to its standard error, where
// there is one; the text is CP932 and its line breaks become blanks.
void tell_on_console(const std::string& cp932_text);
// The program: the main window loaded, shown and run until it ends; the exit code.
int run_program();

}  // namespace ui::win32
