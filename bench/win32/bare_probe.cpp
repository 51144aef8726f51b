// The floor for the start-up: an empty dialog from an in-memory template, as large as the main
// window and with its frame, shown and painted, then the program ends.

#include <windows.h>

#include "probe.h"
#include "window/tables.h"

namespace {

INT_PTR CALLBACK no_handler(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  constexpr DWORD style =
      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | DS_3DLOOK;
  alignas(DWORD) WORD words[12] = {};  // DLGTEMPLATE, no menu, the dialog class, no title
  DLGTEMPLATE t{};
  t.style = style;
  static_assert(sizeof t <= sizeof words);
  ::CopyMemory(words, &t, sizeof t);
  HWND window = ::CreateDialogIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(words),
                                             nullptr, no_handler, 0);
  if (window == nullptr) return 1;
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  RECT r{0, 0, ::MulDiv(ui::FRM_MAIN.client_width, dpi, 1440),
         ::MulDiv(ui::FRM_MAIN.client_height, dpi, 1440)};
  ::AdjustWindowRectEx(&r, style, FALSE, 0);
  ::SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(window, SW_SHOW);
  ::UpdateWindow(window);
  const int code = probe::painted_at_last(window) ? 0 : 1;
  ::DestroyWindow(window);
  return code;
}
