#include "win32/help_window.h"

#include <commctrl.h>
#include <richedit.h>

#include "win32/convert.h"
#include "win32/placement.h"
#include "window/help.h"
#include "window/tables.h"

namespace ui::win32 {
namespace {

constexpr DWORD kHelpStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
constexpr UINT_PTR kSubclassId = 0x5648;
// The box hands Tab and Enter to the dialog: Tab moves on, Enter presses the close button;
// Ctrl+Enter still breaks the line.
LRESULT CALLBACK box_proc(HWND box, UINT message, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (message == WM_GETDLGCODE) {
    LRESULT code = ::DefSubclassProc(box, message, wp, lp);
    code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    const auto* m = reinterpret_cast<const MSG*>(lp);
    if (m != nullptr && m->message == WM_KEYDOWN && m->wParam == VK_RETURN &&
        (::GetKeyState(VK_CONTROL) & 0x8000) != 0)
      code |= DLGC_WANTMESSAGE;
    return code;
  }
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(box, box_proc, kSubclassId);
  return ::DefSubclassProc(box, message, wp, lp);
}

std::function<void(HWND)>& piece_hook() {
  static std::function<void(HWND)> hook;
  return hook;
}

HCURSOR wait_cursor() { return ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)); }

bool is_input(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_IME_CHAR;
}

// The keys and clicks waiting in the thread's queue, posted or from the devices, are thrown
// away; everything else stays for the loop.
void drop_input() {
  const UINT ranges[][2] = {{WM_KEYFIRST, WM_KEYLAST},
                            {WM_MOUSEFIRST, WM_MOUSELAST},
                            {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK},
                            {WM_IME_CHAR, WM_IME_CHAR}};
  MSG m;
  for (const auto& r : ranges) {
    while (::PeekMessageW(&m, nullptr, r[0], r[1], PM_REMOVE)) {
    }
  }
}

}  // namespace

void set_help_piece_hook(std::function<void(HWND help)> hook) { piece_hook() = std::move(hook); }

HelpWindow::HelpWindow(HWND owner) : owner_(owner) {
  hwnd_ = create_dialog(FRM_HELP, kHelpStyle, owner, dialog_proc, reinterpret_cast<LPARAM>(this));
  move_to_opening_place(hwnd_, FRM_HELP, owner != nullptr ? owner : hwnd_, built_->dpi());
}

HelpWindow::~HelpWindow() {
  if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
}

INT_PTR CALLBACK HelpWindow::dialog_proc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<HelpWindow*>(lp);
    ::SetWindowLongPtrW(window, DWLP_USER, lp);
    self->hwnd_ = window;
    self->built_ = std::make_unique<BuiltForm>(FRM_HELP, window);
    self->text_ = self->built_->find("txt_help")->hwnd;
    ::SetWindowSubclass(self->text_, box_proc, kSubclassId, 0);
    return FALSE;
  }
  auto* self = reinterpret_cast<HelpWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
  if (self == nullptr || !self->built_) return FALSE;
  switch (message) {
    case WM_COMMAND: {
      const BuiltControl* c = self->built_->find(LOWORD(wp));
      const bool close_button = c != nullptr && c->name == "cmd_close" && HIWORD(wp) == BN_CLICKED;
      if (close_button || LOWORD(wp) == IDCANCEL) self->close();
      return TRUE;
    }
    case WM_CLOSE:
      self->close();
      return TRUE;
    case WM_DPICHANGED: {
      const auto* r = reinterpret_cast<const RECT*>(lp);
      ::SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      self->built_->layout(HIWORD(wp));
      return TRUE;
    }
    default:
      return FALSE;
  }
}

void HelpWindow::run() {
  const bool owner_was_enabled = owner_ != nullptr && !::EnableWindow(owner_, FALSE);
  open_ = true;
  load();
  ::ShowWindow(hwnd_, SW_SHOW);
  ::SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(text_), TRUE);
  // Focus by the dialog selects the whole text; the caret belongs at the start.
  ::SendMessageW(text_, EM_SETSEL, 0, 0);
  ::SendMessageW(text_, EM_SCROLLCARET, 0, 0);
  MSG m;
  while (open_ && !quit_) {
    const BOOL got = ::GetMessageW(&m, nullptr, 0, 0);
    if (got <= 0) {
      quit_ = true;
      quit_code_ = got == 0 ? static_cast<int>(m.wParam) : 0;
      break;
    }
    if (!::IsDialogMessageW(hwnd_, &m)) {
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
  }
  if (open_) close();
  if (owner_was_enabled) ::EnableWindow(owner_, TRUE);
  if (quit_) ::PostQuitMessage(quit_code_);  // for the loop underneath
}

void HelpWindow::load() { help_load(*this); }

void HelpWindow::close() {
  if (!open_) return;
  open_ = false;
  // The owner is enabled again before this window goes, so it takes the activation back.
  if (owner_ != nullptr) ::EnableWindow(owner_, TRUE);
  ::ShowWindow(hwnd_, SW_HIDE);
}

void HelpWindow::clear_text() {
  ::SendMessageW(text_, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  ::SetWindowTextW(text_, L"");
  pump_ = EventPump();
}

void HelpWindow::append_text(const std::string& cp932) {
  const std::wstring piece = wide_shown(cp932);
  if (piece.empty()) return;
  // At the end in the box's own count, where a line break is one character.
  GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
  const auto end = static_cast<LONG>(
      ::SendMessageW(text_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
  CHARRANGE at{end, end};
  ::SendMessageW(text_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&at));
  ::SendMessageW(text_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
  if (piece_hook()) piece_hook()(hwnd_);
}

bool HelpWindow::events_due() const { return pump_.due(); }

void HelpWindow::run_events() {
  // Neither window takes input while the text is on its way: keys and clicks, posted or
  // typed, are dropped; painting and the rest go on.
  MSG m;
  while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      quit_ = true;
      quit_code_ = static_cast<int>(m.wParam);
      break;
    }
    if (is_input(m.message)) continue;
    ::DispatchMessageW(&m);
  }
  // A mouse message on its way out sets the cursor of the window under it.
  ::SetCursor(wait_cursor());
  pump_.ran();
}

void HelpWindow::load_started() { cursor_before_ = ::SetCursor(wait_cursor()); }

void HelpWindow::load_ended() {
  drop_input();
  ::SetCursor(cursor_before_);
}

void HelpWindow::text_done() {
  ::SendMessageW(text_, EM_EMPTYUNDOBUFFER, 0, 0);
  ::SendMessageW(text_, EM_SETSEL, 0, 0);
  ::SendMessageW(text_, EM_SCROLLCARET, 0, 0);
}

}  // namespace ui::win32
