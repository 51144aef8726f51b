#include "win32/subclass.h"

namespace ui::win32 {
namespace {

struct Hook {
  WNDPROC next;
  ControlProc proc;
  void* data;
};

Hook* hook_of(HWND control) {
  return reinterpret_cast<Hook*>(::GetWindowLongPtrW(control, GWLP_USERDATA));
}

LRESULT CALLBACK hooked(HWND control, UINT message, WPARAM wp, LPARAM lp) {
  Hook* hook = hook_of(control);
  const LRESULT result = hook->proc(control, message, wp, lp, hook->data);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(control, GWLP_USERDATA, 0);
    delete hook;
  }
  return result;
}

}  // namespace

bool subclass_control(HWND control, ControlProc proc, void* data) {
  if (control == nullptr || ::GetWindowLongPtrW(control, GWLP_USERDATA) != 0) return false;
  auto* hook = new Hook{nullptr, proc, data};
  ::SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hook));
  hook->next = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&hooked)));
  return true;
}

LRESULT next_proc(HWND control, UINT message, WPARAM wp, LPARAM lp) {
  return ::CallWindowProcW(hook_of(control)->next, control, message, wp, lp);
}

void* control_data(HWND control, ControlProc proc) {
  const Hook* hook = hook_of(control);
  return hook != nullptr && hook->proc == proc ? hook->data : nullptr;
}

}  // namespace ui::win32
