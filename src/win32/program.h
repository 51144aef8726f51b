#pragma once

#include <windows.h>

namespace ui::win32 {

// Sets up the process for the windows: DPI awareness where no manifest gave it, the common
// controls, the message box.
void init_program();
// The program: the main window loaded, shown and run until it ends; the exit code.
int run_program();

}  // namespace ui::win32
