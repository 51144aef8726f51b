// The program's entry: shows the main window.

#include <windows.h>

#include "win32/program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return ui::win32::run_program(); }
