#include "win32/widgets.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>

#include "platform/win32/dll.h"
#include "win32/convert.h"
#include "win32/edit_box.h"
#include "win32/path_label.h"
#include "window/controls.h"
#include "window/path_label.h"

namespace ui::win32 {
namespace {

WPARAM button_state(Tick tick) {
  switch (tick) {
    case Tick::none:
      return BST_UNCHECKED;
    case Tick::ticked:
      return BST_CHECKED;
    case Tick::greyed:
      return BST_INDETERMINATE;
  }
  return BST_UNCHECKED;
}

Tick tick_of(LRESULT state) {
  if (state == BST_INDETERMINATE) return Tick::greyed;
  return state == BST_CHECKED ? Tick::ticked : Tick::none;
}

// The shown state is read before it is written, because the rule needs what the user saw when
// clicking. A greyed box becomes unticked, and its kept number no longer counts.
void check_box_clicked(const BuiltControl& box) {
  const Tick shown = tick_of(::SendMessageW(box.hwnd, BM_GETCHECK, 0, 0));
  ::SendMessageW(box.hwnd, BM_SETCHECK, button_state(after_click(shown)), 0);
}

}  // namespace

double check_box_value(const BuiltControl& box) {
  return check_value(tick_of(::SendMessageW(box.hwnd, BM_GETCHECK, 0, 0)), box.greyed_value);
}

void set_check_box_value(BuiltControl& box, double value) {
  const Tick tick = tick_for(value);
  // Only a greyed number needs keeping, as 0 and 1 can be read from the tick itself. Putting in 5
  // shows grey and reads back 5; after a click the box reads 0.
  if (tick == Tick::greyed) box.greyed_value = value;
  ::SendMessageW(box.hwnd, BM_SETCHECK, button_state(tick), 0);
}

void select_option(BuiltForm& form, BuiltControl& option) {
  const std::string group = option_group(*option.def);
  for (const ControlDef* member : option_group_members(form.definition(), group)) {
    if (BuiltControl* c = form.find(object_name(*member))) {
      // Only a change: under Wine each check of an option button costs milliseconds, and the
      // settings loaded at start-up mostly choose what the table already shows.
      const WPARAM state = c == &option ? BST_CHECKED : BST_UNCHECKED;
      if (static_cast<WPARAM>(::SendMessageW(c->hwnd, BM_GETCHECK, 0, 0)) != state) {
        ::SendMessageW(c->hwnd, BM_SETCHECK, state, 0);
      }
    }
  }
  keep_one_tab_stop(form, group);
}

void keep_one_tab_stop(BuiltForm& form, const std::string& group) {
  std::vector<BuiltControl*> members;
  for (const ControlDef* member : option_group_members(form.definition(), group)) {
    if (BuiltControl* c = form.find(object_name(*member))) members.push_back(c);
  }
  if (members.empty()) return;
  BuiltControl* stop = members.front();
  for (BuiltControl* c : members) {
    if (::SendMessageW(c->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED) stop = c;
  }
  for (BuiltControl* c : members) {
    const LONG_PTR style = ::GetWindowLongPtrW(c->hwnd, GWL_STYLE);
    const LONG_PTR wanted =
        c == stop ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    // A style set is a round trip to the Wine server.
    if (wanted != style) ::SetWindowLongPtrW(c->hwnd, GWL_STYLE, wanted);
  }
}

void control_made(BuiltForm& form, BuiltControl& c) {
  switch (c.def->kind) {
    case Kind::TextBox:
      make_edit_box(c.hwnd, *c.def, form.refusals());
      break;
    case Kind::Label:
      if (shows_path(*c.def)) make_path_label(c.hwnd);
      break;
    case Kind::CheckBox:
      set_check_box_value(c, c.def->value);
      break;
    // Only this button's own mark is set; the group's tab stop is the work of keep_one_tab_stop,
    // which looks at all members.
    case Kind::OptionButton:
      ::SendMessageW(c.hwnd, BM_SETCHECK, c.def->value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    default:
      break;
  }
}

bool control_notified(BuiltForm& form, BuiltControl& c, int code) {
  // The last line tests one code for buttons, labels and pictures alike, which holds only while
  // the two constants are equal.
  static_assert(STN_CLICKED == BN_CLICKED);
  switch (c.def->kind) {
    case Kind::CheckBox:
      if (code == BN_CLICKED) check_box_clicked(c);
      break;
    case Kind::OptionButton:
      if (code == BN_CLICKED) keep_one_tab_stop(form, option_group(*c.def));
      break;
    case Kind::TextBox:
      if (code == EN_CHANGE) text_changed(c.hwnd);
      // Returns before the click test, so no code from a text box is ever reported as a click.
      return false;
    default:
      break;
  }
  return code == BN_CLICKED;
}

LRESULT draw_coloured_caption(const BuiltControl& c, const NMCUSTOMDRAW& draw, COLORREF back) {
  const Kind kind = c.def->kind;
  if (!c.def->fore || (kind != Kind::CheckBox && kind != Kind::OptionButton)) return CDRF_DODEFAULT;
  if (draw.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
  // Found at run time, so the program imports no uxtheme.dll: comctl32 6 has it loaded
  // whenever the buttons are themed.
  using GetThemeFn = HTHEME(WINAPI*)(HWND);
  using PartSizeFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, THEMESIZE, SIZE*);
  using BackgroundFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCRECT, LPCRECT);
  static const auto get_theme =
      platform::os::system_function<GetThemeFn>("uxtheme.dll", "GetWindowTheme");
  static const auto part_size =
      platform::os::system_function<PartSizeFn>("uxtheme.dll", "GetThemePartSize");
  static const auto background =
      platform::os::system_function<BackgroundFn>("uxtheme.dll", "DrawThemeBackground");
  if (get_theme == nullptr || part_size == nullptr || background == nullptr) {
    return CDRF_DODEFAULT;
  }
  HTHEME theme = get_theme(c.hwnd);
  if (theme == nullptr) return CDRF_DODEFAULT;  // the classic look honours the text colour

  const bool enabled = ::IsWindowEnabled(c.hwnd) != FALSE;
  const LRESULT check = ::SendMessageW(c.hwnd, BM_GETCHECK, 0, 0);
  // Normal, hot, pressed, disabled: four states for each of unchecked, checked and mixed.
  int step = CBS_UNCHECKEDNORMAL;
  if (!enabled) {
    step = CBS_UNCHECKEDDISABLED;
  } else if ((draw.uItemState & CDIS_SELECTED) != 0) {
    step = CBS_UNCHECKEDPRESSED;
  } else if ((draw.uItemState & CDIS_HOT) != 0) {
    step = CBS_UNCHECKEDHOT;
  }
  const int block = check == BST_CHECKED ? 1 : check == BST_INDETERMINATE ? 2 : 0;
  const int part = kind == Kind::CheckBox ? BP_CHECKBOX : BP_RADIOBUTTON;
  const int state = step + 4 * (kind == Kind::OptionButton ? std::min(block, 1) : block);

  HDC dc = draw.hdc;
  RECT area = draw.rc;
  HBRUSH fill = ::CreateSolidBrush(back);
  ::FillRect(dc, &area, fill);
  ::DeleteObject(fill);

  SIZE box{13, 13};
  part_size(theme, dc, part, state, nullptr, TS_DRAW, &box);
  RECT box_rect{area.left, area.top + (area.bottom - area.top - box.cy) / 2, area.left + box.cx, 0};
  box_rect.bottom = box_rect.top + box.cy;
  background(theme, dc, part, state, &box_rect, nullptr);

  const std::wstring caption = text_of(c.hwnd);
  HGDIOBJ old_font =
      ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(c.hwnd, WM_GETFONT, 0, 0)));
  RECT text = area;
  text.left = box_rect.right + ::MulDiv(box.cx, 1, 4);
  const LRESULT cues = ::SendMessageW(c.hwnd, WM_QUERYUISTATE, 0, 0);
  const UINT format =
      DT_SINGLELINE | DT_VCENTER | DT_LEFT | ((cues & UISF_HIDEACCEL) != 0 ? DT_HIDEPREFIX : 0U);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, enabled ? RGB(c.def->fore->r, c.def->fore->g, c.def->fore->b)
                             : ::GetSysColor(COLOR_GRAYTEXT));
  ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, format);
  if ((draw.uItemState & CDIS_FOCUS) != 0 && (cues & UISF_HIDEFOCUS) == 0) {
    RECT used = text;
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &used, format | DT_CALCRECT);
    // DT_CALCRECT ignores DT_VCENTER: the line is centred again around the same middle.
    const int height = used.bottom - used.top;
    used.top = text.top + (text.bottom - text.top - height) / 2;
    used.bottom = used.top + height;
    ::InflateRect(&used, 1, 1);
    ::IntersectRect(&used, &used, &area);
    ::DrawFocusRect(dc, &used);
  }
  ::SelectObject(dc, old_font);
  return CDRF_SKIPDEFAULT;
}

}  // namespace ui::win32
