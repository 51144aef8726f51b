#include "win32/program.h"

#include <commctrl.h>

#include <string>

#include "platform/errors.h"
#include "platform/text.h"
#include "win32/convert.h"
#include "win32/dialogs.h"
#include "win32/main_window.h"

namespace ui::win32 {
namespace {

HWND& main_window() {
  static HWND window = nullptr;
  return window;
}

}  // namespace

void tell_on_console(const std::string& cp932_text) {
  std::string line = cp932_text;
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  line += "\r\n";
  // A program of the windows subsystem has a standard error only where its starter handed one
  // over (a redirection; Wine gives it the Unix side's); otherwise the console of the command
  // line it was started from, if any.
  HANDLE out = ::GetStdHandle(STD_ERROR_HANDLE);
  bool own = false;
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    out = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return;
    own = true;
  }
  DWORD mode = 0;
  DWORD done = 0;
  if (::GetConsoleMode(out, &mode)) {
    // A console shows UTF-16 whatever its code page.
    const std::wstring text = wide_shown(line);
    ::WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
  } else {
    const std::string text = platform::cp932_to_utf8_shown(line);
    ::WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
  }
  if (own) ::CloseHandle(out);
}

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
  if (frm_main.hwnd() == nullptr) {
    // Without a window no message box can be shown either, and nothing is loaded or written.
    tell_on_console(platform::jp(u8"ウィンドウを開けないため、何も書き込みませんでした。\n理由: ") +
                    platform::describe_system_error(static_cast<int>(frm_main.creation_error())));
    return 1;
  }
  main_window() = frm_main.hwnd();
  frm_main.load();
  frm_main.show();
  const int code = run_message_loop(frm_main.hwnd());
  main_window() = nullptr;
  return code;
}

}  // namespace ui::win32
