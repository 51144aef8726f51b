#include "win32/edit_box.h"

#include <commctrl.h>
#include <imm.h>

#include <optional>
#include <utility>

#include "platform/text.h"
#include "win32/convert.h"
#include "win32/subclass.h"
#include "window/input.h"

namespace ui::win32 {
namespace {

constexpr UINT kExplain = WM_APP + 0x56;

// Where the selection lay when the edit under way arrived, for a refusal to put it back.
struct Selection {
  DWORD start = 0;
  DWORD end = 0;
  bool known = false;
};

struct BoxState {
  const ControlDef* def = nullptr;
  PendingRefusal* refusals = nullptr;
  std::wstring kept;               // the text as last taken
  std::optional<std::string> put;  // the bytes the program put in last
  Source source = Source::pasted;  // how the edit under way came: anything else is a paste
  Selection selection;
  bool programmatic = false;
  bool composing = false;   // an input method's composition shown in the box, not yet typed
  bool committing = false;  // a commit under way, which the box may put in a character at a time
  wchar_t high = 0;         // the first half of a typed surrogate pair
};

LRESULT box_proc(HWND box, UINT message, WPARAM wp, LPARAM lp, void* data);

BoxState* state_of(HWND box) { return static_cast<BoxState*>(control_data(box, box_proc)); }

void refuse(HWND box, BoxState& st, const Refusal& r) {
  // Told after the key or paste has been dealt with, not inside it.
  if (st.refusals->hold(r)) ::PostMessageW(box, kExplain, 0, 0);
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

Selection selection_of(HWND box) {
  Selection s;
  ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&s.start),
                 reinterpret_cast<LPARAM>(&s.end));
  s.known = true;
  return s;
}

// An edit on its way in, told how it came: the box's EN_CHANGE judges what it changed.
LRESULT arrive(HWND box, BoxState& st, Source source, UINT message, WPARAM wp, LPARAM lp,
               bool keep_selection = true) {
  const During<Source> by(st.source, source);
  const During<Selection> from(st.selection, keep_selection ? selection_of(box) : Selection{});
  return next_proc(box, message, wp, lp);
}

// A character from the keyboard or the input method, a surrogate pair as one.
LRESULT take_char(HWND box, BoxState& st, wchar_t c, LPARAM lp, Source source) {
  if (c >= 0xD800 && c <= 0xDBFF) {
    st.high = c;
    return 0;
  }
  std::wstring typed(1, c);
  if (c >= 0xDC00 && c <= 0xDFFF && st.high != 0) typed.insert(typed.begin(), st.high);
  st.high = 0;
  if (typed.size() == 1 && (is_command(c) || (c >= 0x20 && c != 0x7F))) {
    return arrive(box, st, source, WM_CHAR, c, lp);
  }
  // A pair goes in as one change, and so does a code the box would drop without a change,
  // which must still be refused in words.
  return arrive(box, st, source, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed.c_str()));
}

LRESULT box_proc(HWND box, UINT message, WPARAM wp, LPARAM lp, void* data) {
  auto& st = *static_cast<BoxState*>(data);
  switch (message) {
    case WM_CHAR:
      return take_char(box, st, static_cast<wchar_t>(wp), lp, Source::typed);
    case WM_IME_CHAR:
      // Taken at once rather than posted on as WM_CHAR, which would come after a click that
      // committed the composition.
      return take_char(box, st, static_cast<wchar_t>(wp), lp, Source::input_method);
    case WM_IME_COMPOSITION: {
      if ((lp & GCS_RESULTSTR) == 0) {
        // The composition as it grows, which some edit controls show in the box itself.
        const During<bool> composing(st.composing, true);
        return next_proc(box, message, wp, lp);
      }
      // The commit is one edit, judged whole once it is in. The selection now lies in the
      // composition: a refused commit leaves the caret where it would have gone.
      LRESULT result = 0;
      {
        const During<bool> whole(st.committing, true);
        result = arrive(box, st, Source::input_method, message, wp, lp, false);
      }
      const During<Source> by(st.source, Source::input_method);
      text_changed(box);
      return result;
    }
    case WM_PASTE: {
      // Put in whole: the box's own paste would stop at a line break, and the break must be
      // refused in words.
      const std::wstring text = clipboard_text(box);
      if (text.empty()) return arrive(box, st, Source::pasted, message, wp, lp);
      arrive(box, st, Source::pasted, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
      return 0;
    }
    case EM_REPLACESEL:
      if (st.programmatic) break;
      return arrive(box, st, Source::pasted, message, wp, lp);
    case kExplain:
      st.refusals->tell();
      return 0;
    case WM_NCDESTROY: {
      const LRESULT done = next_proc(box, message, wp, lp);
      delete &st;
      return done;
    }
    default:
      break;
  }
  return next_proc(box, message, wp, lp);
}

// The program's own text, never judged.
void show(HWND box, BoxState& st, const std::wstring& text) {
  {
    const During<bool> own(st.programmatic, true);
    ::SetWindowTextW(box, text.c_str());
  }
  st.kept = text;
}

}  // namespace

void make_edit_box(HWND box, const ControlDef& def, PendingRefusal& refusals) {
  if (def.password) ::SendMessageW(box, EM_SETPASSWORDCHAR, L'*', 0);
  if (def.max_length > 0) ::SendMessageW(box, EM_LIMITTEXT, def.max_length, 0);
  auto* st = new BoxState;
  st->def = &def;
  st->refusals = &refusals;
  st->kept = text_of(box);
  if (!subclass_control(box, box_proc, st)) delete st;
  // No input context: the input method stays off while the box has the focus.
  if (!takes_input_method(def)) ::ImmAssociateContextEx(box, nullptr, 0);
}

void put_bytes(HWND box, const std::string& cp932) {
  BoxState* st = state_of(box);
  if (st == nullptr) return;
  const std::u16string shown = platform::cp932_to_utf16_shown(cp932);
  const int limit = typing_limit(st->def->max_length, shown);
  ::SendMessageW(box, EM_SETLIMITTEXT, static_cast<WPARAM>(limit), 0);
  // A box that shows the text already is left as it is: under Wine a box's text set costs a
  // start milliseconds, and the settings mostly hold the table's texts.
  const std::wstring text = wide_of(shown);
  if (st->kept != text || text_of(box) != text) show(box, *st, text);
  st->put = cp932;
}

std::string box_bytes(HWND box) {
  const BoxState* st = state_of(box);
  if (st == nullptr) return cp932_shown(text_of(box));
  return ui::box_bytes(utf16_of(st->kept), st->put);
}

void text_changed(HWND box) {
  BoxState* st = state_of(box);
  if (st == nullptr || st->programmatic || st->composing || st->committing) return;
  const std::wstring now = text_of(box);
  const std::u16string before = utf16_of(st->kept);
  const std::u16string after = utf16_of(now);
  const Edit edit = take_edit(before, after, *st->def, st->source);
  if (edit.refusal.any()) {
    const std::u16string_view part = inserted_part(before, after);
    const auto at = static_cast<DWORD>(part.data() - after.data());
    const Selection was = st->selection.known ? st->selection : Selection{at, at, true};
    show(box, *st, std::wstring(st->kept));
    ::SendMessageW(box, EM_SETSEL, was.start, static_cast<LPARAM>(was.end));
    refuse(box, *st, edit.refusal);
    return;
  }
  if (edit.text != after) {
    // Unit for unit: the caret and selection stay where the edit left them.
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    show(box, *st, wide_of(edit.text));
    ::SendMessageW(box, EM_SETSEL, start, end);
    return;
  }
  st->kept = now;
}

void settle_input(PendingRefusal& refusals) {
  HWND focused = ::GetFocus();
  const BoxState* st = focused != nullptr ? state_of(focused) : nullptr;
  if (st != nullptr && st->refusals == &refusals) {
    if (HIMC imc = ::ImmGetContext(focused)) {
      if (::ImmGetCompositionStringW(imc, GCS_COMPSTR, nullptr, 0) > 0) {
        ::ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
      }
      ::ImmReleaseContext(focused, imc);
    }
  }
  refusals.tell();
}

}  // namespace ui::win32
