#include "win32/edit_box.h"

#include <commctrl.h>

#include "platform/message.h"
#include "win32/convert.h"
#include "window/refusal.h"

namespace ui::win32 {
namespace {

constexpr UINT_PTR kSubclassId = 0x5653;
constexpr UINT kExplain = WM_APP + 0x56;

struct BoxState {
  std::wstring kept;  // the text as last accepted
  bool programmatic = false;
  bool explaining = false;  // a message is on its way: later refusals of this edit are quiet
  Refusal refusal;
  wchar_t high = 0;  // the first half of a typed surrogate pair
};

// The state is found through a property too: comctl32 names GetWindowSubclass by ordinal only.
constexpr const wchar_t* kStateProperty = L"VsmBoxState";

BoxState* state_of(HWND box) { return static_cast<BoxState*>(::GetPropW(box, kStateProperty)); }

void refuse(HWND box, BoxState& st, const Refusal& r) {
  if (st.explaining) return;
  st.explaining = true;
  st.refusal = r;
  // Told after the key or paste has been dealt with, not inside it.
  ::PostMessageW(box, kExplain, 0, 0);
}

// Codes a single-line box takes as commands (backspace, select all, copy, paste, cut, undo) or
// that the dialog keeps for itself (Tab, Enter, Escape); none of them becomes text.
bool is_command(wchar_t c) {
  switch (c) {
    case 0x01:
    case 0x03:
    case 0x08:
    case 0x09:
    case 0x0D:
    case 0x16:
    case 0x18:
    case 0x1A:
    case 0x1B:
      return true;
    default:
      return false;
  }
}

std::wstring clipboard_text(HWND box) {
  std::wstring text;
  if (!::IsClipboardFormatAvailable(CF_UNICODETEXT) || !::OpenClipboard(box)) return text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = p;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

LRESULT CALLBACK box_proc(HWND box, UINT message, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  auto& st = *reinterpret_cast<BoxState*>(data);
  switch (message) {
    case WM_CHAR: {
      const auto c = static_cast<wchar_t>(wp);
      if (c >= 0xD800 && c <= 0xDBFF) {
        st.high = c;
        return 0;
      }
      std::wstring typed(1, c);
      if (c >= 0xDC00 && c <= 0xDFFF && st.high != 0) typed.insert(typed.begin(), st.high);
      st.high = 0;
      if (typed.size() == 1 && is_command(c)) break;
      if (const Refusal r = judge(typed); r.any()) {
        refuse(box, st, r);
        return 0;
      }
      if (typed.size() == 2) ::DefSubclassProc(box, WM_CHAR, typed[0], lp);
      break;
    }
    case WM_PASTE:
      if (const Refusal r = judge(clipboard_text(box)); r.any()) {
        refuse(box, st, r);
        return 0;
      }
      break;
    case EM_REPLACESEL:
      if (!st.programmatic && lp != 0) {
        if (const Refusal r = judge(reinterpret_cast<const wchar_t*>(lp)); r.any()) {
          refuse(box, st, r);
          return 0;
        }
      }
      break;
    case kExplain:
      st.explaining = false;
      platform::message_box(refusal_message(st.refusal));
      return 0;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(box, box_proc, kSubclassId);
      ::RemovePropW(box, kStateProperty);
      delete &st;
      break;
    default:
      break;
  }
  return ::DefSubclassProc(box, message, wp, lp);
}

}  // namespace

void guard_input(HWND box) {
  auto* st = new BoxState;
  st->kept = text_of(box);
  ::SetPropW(box, kStateProperty, st);
  ::SetWindowSubclass(box, box_proc, kSubclassId, reinterpret_cast<DWORD_PTR>(st));
}

void put_text(HWND box, const std::wstring& text) {
  BoxState* st = state_of(box);
  if (st != nullptr) st->programmatic = true;
  ::SetWindowTextW(box, text.c_str());
  if (st != nullptr) {
    st->programmatic = false;
    st->kept = text;
  }
}

void text_changed(HWND box) {
  BoxState* st = state_of(box);
  if (st == nullptr || st->programmatic) return;
  const std::wstring now = text_of(box);
  const std::wstring_view part = inserted_part(st->kept, now);
  if (const Refusal r = judge(part); r.any()) {
    const auto at = static_cast<WPARAM>(part.data() - now.data());
    const std::wstring kept = st->kept;
    put_text(box, kept);
    ::SendMessageW(box, EM_SETSEL, at, static_cast<LPARAM>(at));
    refuse(box, *st, r);
    return;
  }
  st->kept = now;
}

}  // namespace ui::win32
