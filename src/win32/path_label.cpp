/*
 * Turns an existing static control into a one-line label that draws its text shortened to the
 * width it has, while a tooltip carries the whole text. make_path_label creates the tooltip and
 * subclasses the control; label_proc then answers painting and text changes, with the tooltip's
 * handle as its extra argument. The window text itself stays whole: shown_in works out the
 * shortened form afresh for each paint and for path_label_shown.
 */
#include "win32/path_label.h"

#include <commctrl.h>

#include "win32/convert.h"
#include "win32/subclass.h"
#include "window/path_label.h"

namespace ui::win32 {
namespace {

// Measures with whatever font is selected in `dc`, so both callers select the label's font first;
// otherwise the cut would not match the drawn width.
std::wstring shown_in(HWND label, HDC dc) {
  const std::wstring text = text_of(label);
  RECT r{};
  ::GetClientRect(label, &r);
  const std::u16string shown = elide_front(
      std::u16string(text.begin(), text.end()), r.right - r.left, [dc](std::u16string_view part) {
        const std::wstring w(part.begin(), part.end());
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &extent);
        return static_cast<int>(extent.cx);
      });
  return {shown.begin(), shown.end()};
}

void paint(HWND label, HDC dc) {
  RECT r{};
  ::GetClientRect(label, &r);
  // The parent chooses the colours, as it does for every static control.
  auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(::GetParent(label), WM_CTLCOLORSTATIC,
                                                       reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(label)));
  ::FillRect(dc, &r, brush != nullptr ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
  auto font = reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0));
  HGDIOBJ old = font != nullptr ? ::SelectObject(dc, font) : nullptr;
  // After the parent's answer, so that grey replaces a text colour the parent set in `dc`.
  if (!::IsWindowEnabled(label)) ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
  ::SetBkMode(dc, TRANSPARENT);
  const std::wstring shown = shown_in(label, dc);
  ::DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &r,
              DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
  // DrawFocusRect inverts pixels, and a second frame on the same place would erase the first; the
  // fill above gives it a fresh ground at each paint.
  if (::GetFocus() == label &&
      (::SendMessageW(label, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0) {
    ::InflateRect(&r, -1, -1);
    ::DrawFocusRect(dc, &r);
  }
  if (old != nullptr) ::SelectObject(dc, old);
}

// The result points into `text`, which must outlive the message it is sent with. The tooltip knows
// a tool by `hwnd` and `uId` together, so adding and updating both build them here.
TTTOOLINFOW tool(HWND label, const std::wstring& text) {
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = ::GetParent(label);
  ti.uId = reinterpret_cast<UINT_PTR>(label);
  ti.lpszText = const_cast<wchar_t*>(text.c_str());
  return ti;
}

LRESULT label_proc(HWND label, UINT message, WPARAM wp, LPARAM lp, void* tip) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(label, &ps);
      paint(label, dc);
      ::EndPaint(label, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      paint(label, reinterpret_cast<HDC>(wp));
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint fills the whole label
    case WM_SETTEXT: {
      // Stored as any window's text; the static's own handling would draw it wrapped at once.
      const LRESULT done = ::DefWindowProcW(label, message, wp, lp);
      // Read back after the store, so the tooltip gets the new text.
      const std::wstring text = text_of(label);
      TTTOOLINFOW ti = tool(label, text);
      ::SendMessageW(reinterpret_cast<HWND>(tip), TTM_UPDATETIPTEXTW, 0,
                     reinterpret_cast<LPARAM>(&ti));
      ::InvalidateRect(label, nullptr, TRUE);
      return done;
    }
    case WM_SIZE:
      ::InvalidateRect(label, nullptr, TRUE);  // another width may show another tail
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
      ::InvalidateRect(label, nullptr, TRUE);  // the focus frame
      break;
    default:
      break;
  }
  return next_proc(label, message, wp, lp);
}

}  // namespace

// The tooltip is a popup owned by the label's top-level window, and the system destroys it with
// that window. It starts with the label's present text; later changes reach it through WM_SETTEXT.
void make_path_label(HWND label) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  HWND tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, ::GetParent(label),
                               nullptr, ::GetModuleHandleW(nullptr), nullptr);
  const std::wstring text = text_of(label);
  TTTOOLINFOW ti = tool(label, text);
  ::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  subclass_control(label, label_proc, tip);
}

std::wstring path_label_shown(HWND label) {
  HDC dc = ::GetDC(label);
  auto font = reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0));
  // A DC from GetDC starts with the system font, not the label's.
  HGDIOBJ old = font != nullptr ? ::SelectObject(dc, font) : nullptr;
  std::wstring shown = shown_in(label, dc);
  if (old != nullptr) ::SelectObject(dc, old);
  ::ReleaseDC(label, dc);
  return shown;
}

}  // namespace ui::win32
