#pragma once

// What the start-up probes check before they exit: the window is shown and neither it nor any
// of its controls is still waiting to be painted. Exit code 0 when so.

#include <windows.h>

#include <cstdio>

namespace probe {

inline bool painted(HWND window) {
  if (window == nullptr || !::IsWindowVisible(window)) return false;
  if (::GetUpdateRect(window, nullptr, FALSE)) return false;
  BOOL all = TRUE;
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM all_painted) -> BOOL {
        if (::IsWindowVisible(child) && ::GetUpdateRect(child, nullptr, FALSE)) {
          *reinterpret_cast<BOOL*>(all_painted) = FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all != FALSE;
}

// painted(), once the messages already sent have been handled. Under Wine a window was seen, about
// once in some hundreds of starts and with every probe alike, to wait for a paint again right
// after UpdateWindow; it has not reached its first painted state until that paint is done, so
// the probe handles its messages until then (within a bound) and says so.
inline bool painted_at_last(HWND window) {
  if (painted(window)) return true;
  const DWORD start = ::GetTickCount();
  int handled = 0;
  while (window != nullptr && ::IsWindowVisible(window) && ::GetTickCount() - start < 5000) {
    MSG msg;
    if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
      ++handled;
    } else if (painted(window)) {
      std::fprintf(stderr, "probe: painted again after %d messages, %lu ms\n", handled,
                   static_cast<unsigned long>(::GetTickCount() - start));
      return true;
    } else {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }
  std::fprintf(stderr, "probe: %s\n",
               window != nullptr && ::IsWindowVisible(window)
                   ? "still waiting to be painted after 5 s"
                   : "the window is not shown");
  return false;
}

}  // namespace probe
