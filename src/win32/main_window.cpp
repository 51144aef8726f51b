#include "win32/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>

#include "win32/colours.h"
#include "win32/convert.h"
#include "win32/dialogs.h"
#include "win32/edit_box.h"
#include "win32/help_window.h"
#include "win32/placement.h"
#include "win32/resource.h"
#include "win32/subclass.h"
#include "win32/widgets.h"
#include "window/tables.h"

namespace ui::win32 {
namespace {

constexpr DWORD kMainStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | DS_3DLOOK;

COLORREF colorref(Rgb c) { return RGB(c.r, c.g, c.b); }

// A system metric as the window's DPI has it; the system DPI's before Windows 10 1607.
int metric_for(int index, UINT dpi) {
  using GetMetricFn = int(WINAPI*)(int, UINT);
  static const auto get_metric = [] {
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    return user32 == nullptr ? nullptr
                             : reinterpret_cast<GetMetricFn>(reinterpret_cast<void*>(
                                   ::GetProcAddress(user32, "GetSystemMetricsForDpi")));
  }();
  return get_metric != nullptr ? get_metric(index, dpi) : ::GetSystemMetrics(index);
}

}  // namespace

int icon_size(WPARAM which, UINT dpi) {
  return metric_for(which == ICON_SMALL ? SM_CXSMICON : SM_CXICON, dpi);
}

MainWindow::MainWindow() : end_([] { ::PostQuitMessage(0); }) {
  back_ = ::CreateSolidBrush(colorref(FRM_MAIN.back.value_or(kWhite)));
  hwnd_ = create_dialog(FRM_MAIN, kMainStyle, nullptr, dialog_proc, reinterpret_cast<LPARAM>(this));
  if (hwnd_ == nullptr) {
    creation_error_ = ::GetLastError();
    return;
  }
  set_icons(dpi_of(hwnd_));
}

void MainWindow::set_icons(UINT dpi) {
  // Each size from its own image of the resource: the title bar's small one would otherwise be
  // the 32-pixel image shrunk by the system.
  for (const WPARAM which : {WPARAM{ICON_SMALL}, WPARAM{ICON_BIG}}) {
    const int size = icon_size(which, dpi);
    HICON icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                 MAKEINTRESOURCEW(VSM_IDI_VELMORA), IMAGE_ICON,
                                                 size, size, LR_DEFAULTCOLOR));
    if (icon == nullptr) continue;
    HICON& mine = which == ICON_SMALL ? small_icon_ : big_icon_;
    ::SendMessageW(hwnd_, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    if (mine != nullptr) ::DestroyIcon(mine);
    mine = icon;
  }
}

MainWindow::~MainWindow() {
  if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
  built_.reset();
  ::DeleteObject(back_);
  if (small_icon_ != nullptr) ::DestroyIcon(small_icon_);
  if (big_icon_ != nullptr) ::DestroyIcon(big_icon_);
}

void MainWindow::show() {
  ::ShowWindow(hwnd_, SW_SHOW);
  // The box that has the focus shows its loaded text selected, as when Tab reaches it; the
  // dialog manager selects only on its own moves of the focus.
  if (HWND focus = ::GetFocus(); focus != nullptr && ::IsChild(hwnd_, focus)) {
    ::SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
  }
  ::UpdateWindow(hwnd_);
}

INT_PTR CALLBACK MainWindow::dialog_proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<MainWindow*>(lp);
    ::SetWindowLongPtrW(window, DWLP_USER, lp);
    self->hwnd_ = window;
    self->built_ = std::make_unique<BuiltForm>(FRM_MAIN, window);
    for (const BuiltControl& c : self->built_->controls()) {
      if (c.def->kind == Kind::Button) {
        subclass_control(c.hwnd, button_proc, self);
      }
    }
    // The first tab stop takes the focus, as the dialog would give it.
    ::SetFocus(::GetNextDlgTabItem(window, nullptr, FALSE));
    return FALSE;
  }
  auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
  return self != nullptr && self->built_ ? self->handle(message, wp, lp) : FALSE;
}

INT_PTR MainWindow::handle(UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_COMMAND:
      command(LOWORD(wp), HIWORD(wp));
      return TRUE;
    case WM_CLOSE:
      // The frame's close ends the program as it stands, without saving.
      ::PostQuitMessage(0);
      return TRUE;
    case WM_CTLCOLORDLG:
      // FALSE: the dialog manager's own, the system's colours.
      return colours_asked() == Colours::table ? reinterpret_cast<INT_PTR>(back_) : FALSE;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
      // High contrast turned on or off: every control asks for its colours again.
      ::InvalidateRect(hwnd_, nullptr, TRUE);
      return FALSE;
    case WM_NOTIFY:
      return notify(*reinterpret_cast<const NMHDR*>(lp));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      return colour(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_DPICHANGED: {
      const auto* r = reinterpret_cast<const RECT*>(lp);
      ::SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      built_->layout(HIWORD(wp));
      set_icons(HIWORD(wp));
      return TRUE;
    }
    default:
      return FALSE;
  }
}

INT_PTR MainWindow::colour(HDC dc, HWND control) {
  const BuiltControl* c = built_->find(::GetDlgCtrlID(control));
  if (c == nullptr) return FALSE;
  if (c->def->kind == Kind::TextBox) return FALSE;  // boxes keep the system's colours
  const Colours colours = colours_asked();
  const std::optional<Rgb> ground = shown_ground(FRM_MAIN, c->def, colours);
  if (!ground) return FALSE;
  const std::optional<Rgb> fore = shown_text(*c->def, colours);
  if (fore && ::IsWindowEnabled(control)) ::SetTextColor(dc, colorref(*fore));
  ::SetBkColor(dc, colorref(*ground));
  ::SetBkMode(dc, OPAQUE);
  return reinterpret_cast<INT_PTR>(back_);
}

INT_PTR MainWindow::notify(const NMHDR& header) {
  if (header.code != NM_CUSTOMDRAW) return FALSE;
  const BuiltControl* c = built_->find(static_cast<int>(header.idFrom));
  if (c == nullptr) return FALSE;
  // The system's own drawing keeps its colours.
  const std::optional<Rgb> ground = shown_ground(FRM_MAIN, c->def, colours_asked());
  if (!ground) return FALSE;
  const auto& draw = reinterpret_cast<const NMCUSTOMDRAW&>(header);
  const COLORREF back = colorref(*ground);
  // A dialog procedure answers a notification through DWLP_MSGRESULT.
  ::SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, draw_coloured_caption(*c, draw, back));
  return TRUE;
}

void MainWindow::command(int id, int code) {
  BuiltControl* c = built_->find(id);
  if (c == nullptr) return;  // IDOK, IDCANCEL: Escape leaves the window open
  // The control's own code first; every click then goes to the window logic, which knows which
  // control has a handler.
  if (control_notified(*built_, *c, code)) control_clicked(*this, c->name);
}

double MainWindow::value(const std::string& control) const {
  const BuiltControl* c = built_->find(control);
  if (c == nullptr) return 0;
  if (c->def->kind == Kind::CheckBox) return check_box_value(*c);
  if (c->def->kind != Kind::OptionButton) return 0;
  return ::SendMessageW(c->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void MainWindow::set_value(const std::string& control, double value) {
  BuiltControl* c = built_->find(control);
  if (c == nullptr) return;
  if (c->def->kind == Kind::CheckBox) {
    set_check_box_value(*c, value);
  } else if (c->def->kind == Kind::OptionButton) {
    if (value != 0) {
      select_option(*built_, *c);
    } else {
      ::SendMessageW(c->hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

std::string MainWindow::text(const std::string& control) const {
  const BuiltControl* c = built_->find(control);
  if (c == nullptr) return {};
  if (c->def->kind == Kind::TextBox) return box_bytes(c->hwnd);
  const std::wstring shown = text_of(c->hwnd);
  // Text put in by the program keeps its exact bytes while the user leaves it alone.
  if (c->bytes && wide_shown(*c->bytes) == shown) return *c->bytes;
  return cp932_shown(shown);
}

void MainWindow::set_text(const std::string& control, const std::string& cp932) {
  BuiltControl* c = built_->find(control);
  if (c == nullptr) return;
  if (c->def->kind == Kind::TextBox) {
    put_bytes(c->hwnd, cp932);
    return;
  }
  ::SetWindowTextW(c->hwnd, wide_shown(cp932).c_str());
  c->bytes = cp932;
}

void MainWindow::settle_input() { win32::settle_input(built_->refusals()); }

void MainWindow::set_focus(const std::string& control) {
  if (const BuiltControl* c = built_->find(control)) {
    ::SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(c->hwnd), TRUE);
  }
}

void MainWindow::centre_on_screen() {
  move_to_opening_place(hwnd_, FRM_MAIN, hwnd_, built_->dpi());
}

FileChoice MainWindow::ask_file(const FileRequest& request) {
  return open_file_dialog(hwnd_, request);
}

LRESULT MainWindow::button_proc(HWND button, UINT message, WPARAM wp, LPARAM lp, void* self) {
  auto* window = static_cast<MainWindow*>(self);
  if (message == WM_SETFOCUS) {
    window->pressed_button_ = button;
    window->focus_before_press_ = reinterpret_cast<HWND>(wp);
  } else if (message == WM_KEYDOWN || message == WM_KILLFOCUS) {
    window->pressed_button_ = nullptr;  // the keyboard was on the button itself
  }
  return next_proc(button, message, wp, lp);
}

std::string MainWindow::keyboard_control() const {
  // An access key or a click gives the keyboard to the button it presses.
  HWND focus = ::GetFocus();
  if (focus == pressed_button_ && focus_before_press_ != nullptr) focus = focus_before_press_;
  for (const BuiltControl& c : built_->controls()) {
    if (c.hwnd == focus) return c.name;
  }
  return {};
}

void MainWindow::show_help() {
  HelpWindow help(hwnd_);
  help.run();
}

int run_message_loop(HWND dialog) {
  MSG m;
  while (::GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (!::IsDialogMessageW(dialog, &m)) {
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
  }
  return static_cast<int>(m.wParam);
}
}  // namespace ui::win32
