/*
 * Prepares the process, then builds, loads and shows the main window and runs its messages to the
 * end. The window's handle sits in one static, which the message box's callback reads at each
 * call: null before the window is built and after the loop.
 */
#include "win32/program.h"

#include <commctrl.h>

#include "win32/dialogs.h"
#include "win32/main_window.h"

namespace ui::win32 {
namespace {

HWND& main_window() {
  static HWND window = nullptr;
  return window;
}

}  // namespace

void init_program() {
  // The manifest asks for per-monitor awareness; a system that ignored it is asked again.
  using SetContextFn = BOOL(WINAPI*)(HANDLE);
  // Looked up at run time, so a system without the function skips this step.
  if (HMODULE user32 = ::GetModuleHandleW(L"user32.dll")) {
    if (auto set_context = reinterpret_cast<SetContextFn>(
            reinterpret_cast<void*>(::GetProcAddress(user32, "SetProcessDpiAwarenessContext")))) {
      set_context(reinterpret_cast<HANDLE>(-4));  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    }
  }
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  install_message_box([] { return main_window(); });
}

int run_program() {
  init_program();
  MainWindow frm_main;
  main_window() = frm_main.hwnd();
  frm_main.load();
  frm_main.show();
  const int code = run_message_loop(frm_main.hwnd());
  // Cleared while `frm_main` still exists, since its destructor runs only on return.
  main_window() = nullptr;
  return code;
}

}  // namespace ui::win32
