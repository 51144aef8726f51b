#include "win32/builder.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/dll.h"
#include "win32/accessible_name.h"
#include "win32/convert.h"
#include "win32/resource.h"
#include "win32/widgets.h"
#include "window/controls.h"
#include "window/font_fit.h"
#include "window/fonts.h"
#include "window/path_label.h"
#include "window/stacking.h"

namespace ui::win32 {
namespace {

constexpr int kFirstId = 100;

bool is_first_option(const FormDef& form, const ControlDef& c) {
  return option_group_members(form, option_group(c)).front() == &c;
}

// The rich edit box's class, its library loaded on first use (it stays for the process).
const wchar_t* rich_edit_class() {
  static const HMODULE library = ::LoadLibraryW(L"msftedit.dll");
  (void)library;
  return MSFTEDIT_CLASS;
}

struct WindowClass {
  const wchar_t* name;
  DWORD style;
  DWORD ex_style = 0;
};

WindowClass window_class(const FormDef& form, const ControlDef& c) {
  const DWORD tab = WS_TABSTOP;
  switch (c.kind) {
    case Kind::Frame:
      return {L"BUTTON", BS_GROUPBOX};
    case Kind::Label: {
      const bool access_key = std::strchr(c.text, '&') != nullptr;
      // A path label answers the mouse, for its tooltip, and is a tab stop, for a screen reader.
      return {L"STATIC", static_cast<DWORD>(
                             (c.centred ? SS_CENTER : SS_LEFT) | (access_key ? 0 : SS_NOPREFIX) |
                             (c.border ? WS_BORDER : 0) | (shows_path(c) ? SS_NOTIFY : 0) |
                             (takes_keyboard_focus(c) ? tab : 0))};
    }
    case Kind::TextBox:
      return {L"EDIT", static_cast<DWORD>(ES_AUTOHSCROLL | (c.password ? ES_PASSWORD : 0) | tab),
              WS_EX_CLIENTEDGE};
    case Kind::MultiLineTextBox:
      // A rich edit box: a plain EDIT lays its whole text out again on every change under Wine,
      // so a long help text could only go in at once, with the window frozen for seconds.
      // No ES_WANTRETURN: Enter belongs to the window's default button.
      // ES_DISABLENOSCROLL: its scroll bar stays while there is nothing to scroll, as an EDIT's.
      return {rich_edit_class(),
              ES_MULTILINE | ES_AUTOVSCROLL | ES_DISABLENOSCROLL | WS_VSCROLL | tab,
              WS_EX_CLIENTEDGE};
    case Kind::CheckBox:
      // Not automatic: a click gives 0 or 1 only, while a value from the file shows greyed.
      return {L"BUTTON", BS_3STATE | tab};
    case Kind::OptionButton:
      return {L"BUTTON",
              static_cast<DWORD>(BS_AUTORADIOBUTTON | (is_first_option(form, c) ? WS_GROUP : 0))};
    case Kind::Button:
      return {L"BUTTON",
              static_cast<DWORD>((c.default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | tab)};
    case Kind::Picture:
      return {L"STATIC", SS_BITMAP | SS_NOTIFY | SS_REALSIZECONTROL};
  }
  return {L"STATIC", 0};
}

}  // namespace

UINT dpi_of(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto get_dpi =
      platform::os::system_function<GetDpiForWindowFn>("user32.dll", "GetDpiForWindow");
  if (get_dpi != nullptr && window != nullptr) {
    if (const UINT dpi = get_dpi(window); dpi != 0) return dpi;
  }
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

RECT control_rect(const FormDef& form, const ControlDef& c, UINT dpi) {
  const Rect r = place_in_window(form, c, static_cast<int>(dpi));
  return {r.left, r.top, r.right(), r.bottom()};
}

int control_id(const FormDef& form, const std::string& name) {
  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    if (object_name(form.controls[i]) == name) return kFirstId + static_cast<int>(i);
  }
  return 0;
}

SIZE outer_size(const FormDef& form, DWORD style, DWORD ex_style, UINT dpi) {
  const int d = static_cast<int>(dpi);
  RECT r{0, 0, pixels_at(form.client_width, d), pixels_at(form.client_height, d)};
  using AdjustFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjust_for_dpi =
      platform::os::system_function<AdjustFn>("user32.dll", "AdjustWindowRectExForDpi");
  if (adjust_for_dpi != nullptr) {
    adjust_for_dpi(&r, style, FALSE, ex_style, dpi);
  } else {
    ::AdjustWindowRectEx(&r, style, FALSE, ex_style);
  }
  return {r.right - r.left, r.bottom - r.top};
}

HWND create_dialog(const FormDef& form, DWORD style, HWND owner, DLGPROC proc, LPARAM param) {
  // DLGTEMPLATE, then no menu, the dialog class and no title; DWORD aligned.
  alignas(DWORD) WORD words[12] = {};
  DLGTEMPLATE t{};
  t.style = style;
  std::memcpy(words, &t, sizeof t);
  HWND window = ::CreateDialogIndirectParamW(
      ::GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words), owner, proc, param);
  if (window == nullptr) return nullptr;
  ::SetWindowTextW(window, from_utf8(form.caption).c_str());
  const UINT dpi = dpi_of(window);
  const SIZE outer =
      outer_size(form, style, static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE)), dpi);
  ::SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return window;
}

BuiltForm::BuiltForm(const FormDef& form, HWND window) : form_(form), window_(window) {
  // Creation order is the tab order: controls by tab index, the picture after them, and the
  // frames last, so they lie under their members.
  std::vector<const ControlDef*> order;
  for (const ControlDef& c : form.controls) {
    if (c.kind != Kind::Frame && c.tab_index >= 0) order.push_back(&c);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto* a, const auto* b) { return a->tab_index < b->tab_index; });
  for (const ControlDef& c : form.controls) {
    if (c.kind != Kind::Frame && c.tab_index < 0) order.push_back(&c);
  }
  for (const ControlDef& c : form.controls) {
    if (c.kind == Kind::Frame) order.push_back(&c);
  }

  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  dpi_ = dpi_of(window);
  for (const ControlDef* c : order) {
    const WindowClass wc = window_class(form, *c);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | wc.style;
    // Every control but an option group's later members starts a group of its own.
    if (c->kind != Kind::OptionButton) style |= WS_GROUP;
    if (c->visible) style |= WS_VISIBLE;
    if (c->disabled) style |= WS_DISABLED;
    BuiltControl built;
    built.def = c;
    built.name = object_name(*c);
    built.id = control_id(form, built.name);
    const std::wstring text = c->kind == Kind::Picture ? std::wstring() : from_utf8(c->text);
    // Made in its place: a move of every control afterwards costs a start-up dearly under Wine.
    const RECT r = control_rect(form, *c, dpi_);
    built.hwnd = ::CreateWindowExW(wc.ex_style, wc.name, text.c_str(), style, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, window,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(built.id)),
                                   instance, nullptr);
    if (c->default_button) ::SendMessageW(window, DM_SETDEFID, built.id, 0);
    controls_.push_back(std::move(built));
    control_made(*this, controls_.back());
  }
  for (const std::string& group : option_groups(form)) keep_one_tab_stop(*this, group);
  name_for_screen_readers();
  place(dpi_, false);
}

void BuiltForm::name_for_screen_readers() {
  // A box has no caption of its own: MSAA names it by the static text just before it in the Z
  // order. Its label is moved there; a box named otherwise (by an option button, or by a name
  // of its own) gets a hidden label holding its name, as Windows' accessibility guide advises.
  for (const BuiltControl& c : controls_) {
    if (!takes_keyboard_focus(*c.def) ||
        (c.def->named_by == nullptr && c.def->accessible_name == nullptr))
      continue;
    const BuiltControl* label = c.def->named_by != nullptr ? find(c.def->named_by) : nullptr;
    HWND name_holder = nullptr;
    if (label != nullptr && label->def->kind == Kind::Label) {
      name_holder = label->hwnd;
    } else {
      name_holder = ::CreateWindowExW(0, L"STATIC",
                                      from_utf8(screen_reader_name(form_, *c.def).c_str()).c_str(),
                                      WS_CHILD | WS_GROUP | SS_NOPREFIX, 0, 0, 0, 0, window_,
                                      nullptr, ::GetModuleHandleW(nullptr), nullptr);
    }
    // Wine's accessibility names only a plain EDIT by its label; a rich edit box names itself.
    if (c.def->kind == Kind::MultiLineTextBox) {
      give_accessible_name(c.hwnd, from_utf8(screen_reader_name(form_, *c.def).c_str()));
    }
    HWND before = ::GetWindow(c.hwnd, GW_HWNDPREV);
    if (before == name_holder) continue;
    ::SetWindowPos(name_holder, before != nullptr ? before : HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
  }
}

LOGFONTW font_request(const char* face, int pixels) {
  LOGFONTW lf{};
  lf.lfHeight = -pixels;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;  // so a missing face falls back to a Japanese one
  lf.lfQuality = DEFAULT_QUALITY;
  // A face the system lacks falls back to one of its kind, as on the other faces.
  const FontKind kind = font_kind(face);
  lf.lfPitchAndFamily =
      static_cast<BYTE>((kind.pitch == Pitch::fixed ? FIXED_PITCH : VARIABLE_PITCH) |
                        (kind.design == Design::mincho ? FF_ROMAN
                         : kind.pitch == Pitch::fixed  ? FF_MODERN
                                                       : FF_SWISS));
  from_utf8(face).copy(lf.lfFaceName, LF_FACESIZE - 1);
  return lf;
}

BuiltForm::~BuiltForm() {
  for (const auto& [key, font] : fonts_) ::DeleteObject(font);
  if (picture_ != nullptr) ::DeleteObject(picture_);
}

HFONT BuiltForm::font_for(HDC dc, const ControlDef& c, int height_px, int width_px) {
  const char* face = c.font != nullptr ? c.font : form_.font;
  if (face == nullptr) return nullptr;
  const std::wstring name = from_utf8(face);
  LOGFONTW lf = font_request(face, 0);

  auto make = [&](int pixels) -> HFONT {
    lf.lfHeight = -pixels;
    const auto key = std::make_pair(name, -pixels);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    return fonts_[key] = ::CreateFontIndirectW(&lf);
  };
  const int dpi = static_cast<int>(dpi_);
  const int pixels = fitted_font_pixels(
      form_, c, width_px, height_px, dpi, [&](int size, const std::string& sample) {
        const auto key = std::make_tuple(name, size, sample);
        if (auto it = measured_.find(key); it != measured_.end()) return it->second;
        TextExtent e;
        HFONT font = make(size);
        if (font == nullptr) return e;
        HGDIOBJ old = ::SelectObject(dc, font);
        TEXTMETRICW tm{};
        ::GetTextMetricsW(dc, &tm);
        e.height = tm.tmHeight;
        if (!sample.empty()) {
          const std::wstring wide_sample(sample.begin(), sample.end());
          SIZE extent{};
          ::GetTextExtentPoint32W(dc, wide_sample.c_str(), static_cast<int>(wide_sample.size()),
                                  &extent);
          e.width = extent.cx;
        }
        ::SelectObject(dc, old);
        return measured_[key] = e;
      });
  return make(pixels);
}

void BuiltForm::load_picture(const BuiltControl& c, int width, int height) {
  HBITMAP picture = static_cast<HBITMAP>(
      ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(VSM_IDB_EMBLEM), IMAGE_BITMAP,
                   width, height, LR_DEFAULTCOLOR));
  if (picture == nullptr) return;
  HGDIOBJ old = reinterpret_cast<HGDIOBJ>(
      ::SendMessageW(c.hwnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture)));
  if (old != nullptr && old != picture_) ::DeleteObject(old);
  if (picture_ != nullptr) ::DeleteObject(picture_);
  picture_ = picture;
}

void BuiltForm::layout(UINT dpi) { place(dpi, true); }

void BuiltForm::place(UINT dpi, bool move) {
  dpi_ = dpi;
  // One DC for every measure: each GetDC is a round trip to the Wine server.
  HDC dc = ::GetDC(window_);
  for (const BuiltControl& c : controls_) {
    const RECT r = control_rect(form_, *c.def, dpi);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (move) {
      ::SetWindowPos(c.hwnd, nullptr, r.left, r.top, w, h,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    if (c.def->kind == Kind::Picture) {
      load_picture(c, w, h);
      // The bitmap may have resized the control to its own size.
      ::SetWindowPos(c.hwnd, nullptr, r.left, r.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
      continue;
    }
    if (HFONT font = font_for(dc, *c.def, h, w)) {
      ::SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
  }
  ::ReleaseDC(window_, dc);
  clip_overlaps();
  ::InvalidateRect(window_, nullptr, TRUE);
}

void BuiltForm::clip_overlaps() {
  // The Z order is the tab order, with each box's label just before it for the screen readers,
  // so the one that lies beneath by the tables gives up the pixels they share instead.
  std::map<const ControlDef*, HRGN> regions;
  for (const Overlap& o : overlaps(form_, static_cast<int>(dpi_))) {
    const Rect mine = place_in_window(form_, *o.beneath, static_cast<int>(dpi_));
    HRGN& region = regions[o.beneath];
    if (region == nullptr) region = ::CreateRectRgn(0, 0, mine.width, mine.height);
    const int left = o.shared.left - mine.left;
    const int top = o.shared.top - mine.top;
    HRGN cut = ::CreateRectRgn(left, top, left + o.shared.width, top + o.shared.height);
    ::CombineRgn(region, region, cut, RGN_DIFF);
    ::DeleteObject(cut);
  }
  for (BuiltControl& c : controls_) {
    const auto it = regions.find(c.def);
    HRGN region = it != regions.end() ? it->second : nullptr;
    // Most controls overlap nothing; a call each would cost a server round trip under Wine.
    if (region == nullptr && !c.clipped) continue;
    // The window owns the region from here on.
    ::SetWindowRgn(c.hwnd, region, FALSE);
    c.clipped = region != nullptr;
  }
}

BuiltControl* BuiltForm::find(const std::string& name) {
  for (BuiltControl& c : controls_) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

const BuiltControl* BuiltForm::find(const std::string& name) const {
  return const_cast<BuiltForm*>(this)->find(name);
}

BuiltControl* BuiltForm::find(int id) {
  for (BuiltControl& c : controls_) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

}  // namespace ui::win32
