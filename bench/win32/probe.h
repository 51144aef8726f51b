#pragma once

// What both start-up probes check before they exit: the window is shown and neither it nor any
// of its controls is still waiting to be painted. Exit code 0 when so.

#include <windows.h>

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

}  // namespace probe
