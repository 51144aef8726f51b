#pragma once

// Driving the native windows from a test: keys as the message loop gets them, and a watcher
// thread for the modal boxes that block the test's own thread.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace wintest {

inline std::wstring class_of(HWND w) {
  wchar_t name[64] = {};
  ::GetClassNameW(w, name, 64);
  return name;
}

// A visible dialog window (#32770) owned by `owner`, or nullptr.
inline HWND owned_dialog(HWND owner) {
  struct Search {
    HWND owner;
    HWND found = nullptr;
  } search{owner};
  ::EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (::GetWindow(w, GW_OWNER) == s->owner && ::IsWindowVisible(w) &&
            class_of(w) == L"#32770") {
          s->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Waits on another thread for a dialog owned by `owner`, hands it to `act`, and keeps the
// result; gives up after `limit`.
class Watcher {
 public:
  Watcher(HWND owner, std::function<void(HWND)> act,
          std::chrono::milliseconds limit = std::chrono::seconds(20))
      : thread_([this, owner, act = std::move(act), limit] {
          const auto until = std::chrono::steady_clock::now() + limit;
          while (std::chrono::steady_clock::now() < until) {
            if (HWND dialog = owned_dialog(owner)) {
              found_ = true;
              act(dialog);
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~Watcher() { join(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  bool found() {
    join();
    return found_;
  }

 private:
  std::atomic<bool> found_{false};
  std::thread thread_;
};

// A key as the keyboard would send it to the focused window of `thread_window`'s thread.
inline void post_key(HWND target, UINT vk, bool alt = false) {
  const UINT scan = ::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16) | (alt ? (1L << 29) : 0);
  const LPARAM up = down | (1L << 30) | (1L << 31);
  ::PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, down);
  ::PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, vk, up);
}

}  // namespace wintest
