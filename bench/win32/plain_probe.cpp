// The fair floor for the start-up: the main window as one would write it by hand in plain Win32.
// The same kinds and number of controls at the same places, the same texts, fonts, colours,
// emblem, icon and manifest; no table, no builder, no settings file, no window logic. Ends once
// the window has painted.
//   win32_plain_probe --counts FILE  makes the window, writes how many controls of each kind it
//                                    holds to FILE and exits unshown, so the bench can hold the
//                                    floor against the window table (a file, since a -mwindows
//                                    program's standard output is lost under Wine).

#include <windows.h>

#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <initializer_list>
#include <map>
#include <string>

#include "probe.h"
#include "win32/resource.h"

namespace {

constexpr DWORD kStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | DS_3DLOOK;
constexpr DWORD kChild = WS_CHILD | WS_CLIPSIBLINGS;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Where the frames sit, in twips; their members are placed from these.
constexpr int kFrame1Top = 60;
constexpr int kFrame2Top = 2760;
constexpr int kFrame3Top = 3780;

struct Window {
  int dpi = 96;
  int next_id = 100;
  HBRUSH white = nullptr;
  HFONT gothic9 = nullptr, gothic975 = nullptr, system135 = nullptr, terminal135 = nullptr,
        mincho12 = nullptr;
  HBITMAP emblem = nullptr;
  HWND blue_copyright = nullptr, red_mn150 = nullptr, blue_midoku = nullptr;
  HWND first_stop = nullptr;
  int default_id = 0;
};

HFONT make_font(const wchar_t* face, double points, int dpi) {
  LOGFONTW lf{};
  lf.lfHeight = -static_cast<LONG>(std::lround(points * dpi / 72.0));
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  ::lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  return ::CreateFontIndirectW(&lf);
}

int px(const Window& w, int twips) { return ::MulDiv(twips, w.dpi, 1440); }

HWND add(HWND dialog, Window& w, const wchar_t* cls, const wchar_t* text, DWORD style,
         DWORD ex_style, int left, int top, int width, int height, HFONT font,
         bool visible = true) {
  const int id = w.next_id++;
  HWND c = ::CreateWindowExW(ex_style, cls, text, kChild | (visible ? WS_VISIBLE : 0) | style,
                             px(w, left), px(w, top), px(w, width), px(w, height), dialog,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             ::GetModuleHandleW(nullptr), nullptr);
  if (font != nullptr) ::SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return c;
}

HWND label(HWND d, Window& w, const wchar_t* text, int left, int top, int width, int height,
           HFONT font, DWORD extra = 0) {
  return add(d, w, L"STATIC", text, WS_GROUP | SS_LEFT | SS_NOPREFIX | extra, 0, left, top, width,
             height, font);
}

HWND edit(HWND d, Window& w, const wchar_t* text, int left, int top, int width, int height,
          HFONT font, int limit, DWORD extra = 0) {
  HWND c = add(d, w, L"EDIT", text, WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL | extra,
               WS_EX_CLIENTEDGE, left, top, width, height, font);
  if (limit > 0) ::SendMessageW(c, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  if (w.first_stop == nullptr) w.first_stop = c;
  return c;
}

HWND button(HWND d, Window& w, const wchar_t* text, int left, int top, int width, int height,
            bool is_default = false) {
  if (is_default) w.default_id = w.next_id;
  return add(d, w, L"BUTTON", text,
             WS_GROUP | WS_TABSTOP | (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, left, top,
             width, height, w.gothic9);
}

HWND check(HWND d, Window& w, const wchar_t* text, int left, int top, int width, bool ticked,
           HFONT font) {
  HWND c =
      add(d, w, L"BUTTON", text, WS_GROUP | WS_TABSTOP | BS_3STATE, 0, left, top, width, 270, font);
  if (ticked) ::SendMessageW(c, BM_SETCHECK, BST_CHECKED, 0);
  return c;
}

// An option group is one tab stop: its selected button.
HWND option(HWND d, Window& w, const wchar_t* text, int left, int top, int width, bool first,
            bool selected) {
  HWND c = add(d, w, L"BUTTON", text,
               BS_AUTORADIOBUTTON | (first ? WS_GROUP : 0) | (selected ? WS_TABSTOP : 0), 0, left,
               top, width, 270, w.gothic9);
  if (selected) ::SendMessageW(c, BM_SETCHECK, BST_CHECKED, 0);
  return c;
}

// In tab order, the picture after the controls and the frames last, under their members.
void create_controls(HWND d, Window& w) {
  w.gothic9 = make_font(L"ＭＳ ゴシック", 9, w.dpi);
  w.gothic975 = make_font(L"ＭＳ ゴシック", 9.75, w.dpi);
  w.system135 = make_font(L"System", 13.5, w.dpi);
  w.terminal135 = make_font(L"Terminal", 13.5, w.dpi);
  w.mincho12 = make_font(L"ＭＳ 明朝", 12, w.dpi);

  edit(d, w, L"osterlin", 4020, 5100, 1035, 405, w.gothic9, 8);
  label(d, w, L"スクリプト名", 2520, 5160, 1515, 255, w.gothic9);
  label(d, w, L".lsc", 5100, 5100, 495, 255, w.system135, WS_DISABLED);
  button(d, w, L"ｽｸﾘﾌﾟﾄ生成(&G)", 5940, 5100, 1695, 435, true);
  button(d, w, L"終了(&X)", 5940, 5580, 1695, 435);
  w.blue_copyright = add(d, w, L"STATIC", L"(C) Velmora Software",
                         WS_GROUP | SS_CENTER | SS_NOPREFIX, 0, 2400, 5700, 3495, 255, w.system135);
  option(d, w, L"新聞のデータを読み込み後、Niftermの巡回等を実行する", 120, kFrame2Top + 300, 7395,
         true, true);
  option(d, w, L"新聞のデータのみを読み込み接続を切る", 120, kFrame2Top + 600, 6135, false, false);

  static const wchar_t* const news[18] = {L"ホットニュース", L"スポーツ速報",   L"総合",
                                          L"政治",           L"経済",           L"国際",
                                          L"社会",           L"スポーツ",       L"人事・訃報",
                                          L"コラム",         L"マルチメディア", L"パソコンマガジン",
                                          L"企業情報",       L"天気",           L"トクトク情報",
                                          L"占い・宝くじ",   L"ランキング",     L"レジャー"};
  static const int lefts[3] = {300, 2700, 5280};
  for (int i = 0; i < 18; ++i) {
    check(d, w, news[i], lefts[i / 6], kFrame1Top + 480 + 360 * (i % 6), i == 11 ? 2295 : 2115,
          false, w.gothic9);
  }

  button(d, w, L"ﾍﾙﾌﾟ(&H)", 5940, 4620, 1695, 435);
  label(d, w, L"Nifty のID", 60, 4620, 1095, 255, w.gothic9);
  edit(d, w, L"", 1200, 4620, 1095, 405, w.terminal135, 8);
  label(d, w, L"Nifty のﾊﾟｽﾜｰﾄﾞ", 2400, 4620, 1695, 255, w.gothic9);
  HWND pass = edit(d, w, L"", 4020, 4620, 1815, 405, w.terminal135, 0, ES_PASSWORD);
  ::SendMessageW(pass, EM_SETPASSWORDCHAR, L'*', 0);
  option(d, w, L"未読全て読み込み", 120, kFrame3Top + 360, 2355, true, false);
  option(d, w, L"件数指定", 2400, kFrame3Top + 360, 1335, false, true);
  edit(d, w, L"1", 3720, kFrame3Top + 300, 615, 405, w.gothic9, 0);
  label(d, w, L"件", 4380, kFrame3Top + 360, 315, 255, w.gothic9);
  w.blue_midoku =
      check(d, w, L"読み込み後未読０にする", 4680, kFrame3Top + 360, 2895, true, w.mincho12);
  button(d, w, L"Niftermの位置(&N)", 60, 5100, 2235, 435);
  // Shown only for the 150-character paper.
  w.red_mn150 = add(d, w, L"BUTTON", L"毎日150文字新聞用", WS_GROUP | WS_TABSTOP | BS_3STATE, 0,
                    5220, kFrame1Top, 2355, 270, w.gothic9, false);
  label(d, w, L"", 60, 5580, 2235, 435, w.gothic975, WS_BORDER);

  HWND picture = add(d, w, L"STATIC", L"", WS_GROUP | SS_BITMAP | SS_NOTIFY | SS_REALSIZECONTROL, 0,
                     120, kFrame1Top, 435, 375, nullptr);
  w.emblem = static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr),
                                               MAKEINTRESOURCEW(VSM_IDB_EMBLEM), IMAGE_BITMAP,
                                               px(w, 435), px(w, 375), LR_DEFAULTCOLOR));
  ::SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(w.emblem));

  add(d, w, L"BUTTON", L"     読み込む新聞データの指定", WS_GROUP | BS_GROUPBOX, 0, 0, kFrame1Top,
      7635, 2655, w.gothic9);
  add(d, w, L"BUTTON", L"スクリプトの仕様", WS_GROUP | BS_GROUPBOX, 0, 0, kFrame2Top, 7635, 975,
      w.gothic9);
  add(d, w, L"BUTTON", L"読み込みの仕様", WS_GROUP | BS_GROUPBOX, 0, 0, kFrame3Top, 7635, 795,
      w.gothic9);
}

INT_PTR CALLBACK dialog_proc(HWND d, UINT message, WPARAM wp, LPARAM lp) {
  auto* w = reinterpret_cast<Window*>(::GetWindowLongPtrW(d, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      w = reinterpret_cast<Window*>(lp);
      ::SetWindowLongPtrW(d, DWLP_USER, lp);
      create_controls(d, *w);
      ::SendMessageW(d, DM_SETDEFID, static_cast<WPARAM>(w->default_id), 0);
      ::SetFocus(w->first_stop);
      return FALSE;
    case WM_CTLCOLORDLG:
      return reinterpret_cast<INT_PTR>(w->white);
    case WM_CTLCOLOREDIT:
      return FALSE;  // boxes keep the system's colours
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      if (w == nullptr) return FALSE;
      HDC dc = reinterpret_cast<HDC>(wp);
      HWND c = reinterpret_cast<HWND>(lp);
      if (c == w->blue_copyright || c == w->blue_midoku) ::SetTextColor(dc, RGB(0, 0, 255));
      if (c == w->red_mn150) ::SetTextColor(dc, RGB(255, 0, 0));
      ::SetBkColor(dc, kWhite);
      ::SetBkMode(dc, OPAQUE);
      return reinterpret_cast<INT_PTR>(w->white);
    }
    default:
      return FALSE;
  }
}

// The table's kind a control stands for, by its class and style: a group box button is a frame,
// an SS_BITMAP or SS_ICON static a picture, any other static a label. Anything else is "Other",
// which no table has, so an extra control of a kind not listed here still shows.
const char* kind_of(HWND c) {
  wchar_t cls[32] = {};
  ::GetClassNameW(c, cls, 32);
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(c, GWL_STYLE));
  if (::lstrcmpiW(cls, L"STATIC") == 0) {
    const DWORD type = style & SS_TYPEMASK;
    return type == SS_BITMAP || type == SS_ICON ? "Picture" : "Label";
  }
  if (::lstrcmpiW(cls, L"EDIT") == 0)
    return (style & ES_MULTILINE) != 0 ? "MultiLineTextBox" : "TextBox";
  if (::lstrcmpiW(cls, L"BUTTON") == 0) {
    switch (style & BS_TYPEMASK) {
      case BS_GROUPBOX:
        return "Frame";
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
        return "CheckBox";
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        return "OptionButton";
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
        return "Button";
      default:
        return "Other";
    }
  }
  return "Other";
}

// Every control on the window, hidden ones too; a control's own parts are not counted, only
// controls on the window or on a frame.
bool write_counts(HWND window, const wchar_t* path) {
  struct Walk {
    HWND window;
    std::map<std::string, int> counts;
  } walk{window, {}};
  ::EnumChildWindows(
      window,
      [](HWND c, LPARAM data) -> BOOL {
        auto& walk = *reinterpret_cast<Walk*>(data);
        HWND parent = ::GetParent(c);
        if (parent == walk.window || std::string(kind_of(parent)) == "Frame") {
          ++walk.counts[kind_of(c)];
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  FILE* out = ::_wfopen(path, L"wb");
  if (out == nullptr) return false;
  bool ok = true;
  for (const auto& [kind, n] : walk.counts)
    ok = std::fprintf(out, "%s %d\n", kind.c_str(), n) > 0 && ok;
  return std::fclose(out) == 0 && ok;
}

// The file after "--counts", quotes taken off, or nullptr when the floor is to be timed. The
// command line is read as given rather than split by shell32, which the timed floor would
// otherwise load.
const wchar_t* counts_file(wchar_t* command_line, std::wstring& file) {
  constexpr wchar_t kOption[] = L"--counts ";
  constexpr int kLength = static_cast<int>(sizeof kOption / sizeof kOption[0]) - 1;
  if (command_line == nullptr || ::wcsncmp(command_line, kOption, kLength) != 0) return nullptr;
  file = command_line + kLength;
  if (file.size() >= 2 && file.front() == L'"' && file.back() == L'"') {
    file = file.substr(1, file.size() - 2);
  }
  return file.empty() ? nullptr : file.c_str();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command_line, int) {
  std::wstring file;
  const wchar_t* counts_to = counts_file(command_line, file);

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);

  Window w;
  HDC screen = ::GetDC(nullptr);
  w.dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  w.white = ::CreateSolidBrush(kWhite);

  alignas(DWORD) WORD words[12] = {};  // DLGTEMPLATE, no menu, the dialog class, no title
  DLGTEMPLATE t{};
  t.style = kStyle;
  static_assert(sizeof t <= sizeof words);
  ::CopyMemory(words, &t, sizeof t);
  HWND window = ::CreateDialogIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(words),
                                             nullptr, dialog_proc, reinterpret_cast<LPARAM>(&w));
  if (window == nullptr) return 1;
  ::SetWindowTextW(window, L"Velmora 番外編 Osterlinスクリプトメーカー for Nifterm");
  HICON icon = ::LoadIconW(instance, MAKEINTRESOURCEW(VSM_IDI_VELMORA));
  ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));

  int code = 1;
  if (counts_to != nullptr) {
    code = write_counts(window, counts_to) ? 0 : 1;
  } else {
    // Sized for the layout's client area and centred in the work area.
    RECT r{0, 0, px(w, 7635), px(w, 6015)};
    ::AdjustWindowRectEx(&r, kStyle, FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE)));
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    RECT area{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    ::SetWindowPos(window, nullptr, area.left + (area.right - area.left - width) / 2,
                   area.top + (area.bottom - area.top - height) / 2, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);

    ::ShowWindow(window, SW_SHOW);
    ::UpdateWindow(window);
    code = probe::painted_at_last(window) ? 0 : 1;
  }
  ::DestroyWindow(window);
  for (HFONT f : {w.gothic9, w.gothic975, w.system135, w.terminal135, w.mincho12}) {
    ::DeleteObject(f);
  }
  ::DeleteObject(w.emblem);
  ::DeleteObject(w.white);
  return code;
}
