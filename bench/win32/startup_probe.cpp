// velmora.exe's start-up as run_program does it, up to the first painted main window: show()
// ends in UpdateWindow, which paints the window and its controls before it returns.

#include <windows.h>

#include "probe.h"
#include "win32/main_window.h"
#include "win32/program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ui::win32::init_program();
  ui::win32::MainWindow frm_main;
  frm_main.load();
  frm_main.show();
  return probe::painted_at_last(frm_main.hwnd()) ? 0 : 1;
}
