#pragma once

// Turns a window's table into native controls: one child per entry, at 15 twips per pixel
// scaled by the window's DPI, in the table's tab order. Frames are plain group boxes under the
// controls they hold, which lie beside them in the window.

#include <windows.h>

#include <commctrl.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "window/form.h"
#include "window/refusal.h"

namespace ui::win32 {

struct BuiltControl {
  const ControlDef* def = nullptr;
  std::string name;  // the object name, "chk_news(3)"
  HWND hwnd = nullptr;
  int id = 0;
  // The CP932 bytes last put in by the program; given back while the control still shows them.
  std::optional<std::string> bytes;
  double other_value = 2;  // what a greyed check box stands for
  bool clipped = false;    // has a window region from clip_overlaps
};

// The DPI the window is drawn at: the monitor's where the system tells it, else the screen's.
UINT dpi_of(HWND window);
// The control's rectangle in the window's client area; a frame's members are offset by it.
RECT control_rect(const FormDef& form, const ControlDef& c, UINT dpi);
// The child-window id of a table entry.
int control_id(const FormDef& form, const std::string& name);
// The outer size that gives the table's client size at the DPI.
SIZE outer_size(const FormDef& form, DWORD style, DWORD ex_style, UINT dpi);

// Visual styles draw a check box's or option button's caption black whatever WM_CTLCOLORSTATIC
// says, so one with a colour in the table draws itself at NM_CUSTOMDRAW: the themed box, then
// the caption in the table's colour over `back`. The answer to the notification; a control
// without a colour, or without a theme, is left to its own drawing.
LRESULT draw_coloured_caption(const BuiltControl& c, const NMCUSTOMDRAW& draw, COLORREF back);

// A dialog window made from an empty in-memory template, sized for the table at its DPI.
HWND create_dialog(const FormDef& form, DWORD style, HWND owner, DLGPROC proc, LPARAM param);

class BuiltForm final {
 public:
  // Creates the controls of `form` in `window` at the window's DPI.
  BuiltForm(const FormDef& form, HWND window);
  ~BuiltForm();
  BuiltForm(const BuiltForm&) = delete;
  BuiltForm& operator=(const BuiltForm&) = delete;

  // Places every control and gives it its font for `dpi`; again after a DPI change.
  void layout(UINT dpi);
  UINT dpi() const { return dpi_; }

  BuiltControl* find(const std::string& name);
  const BuiltControl* find(const std::string& name) const;
  BuiltControl* find(int id);
  const std::vector<BuiltControl>& controls() const { return controls_; }

  // An option group is one tab stop: its selected button.
  void keep_one_tab_stop(const char* container);
  // Selects an option button and clears the others of its frame.
  void select_option(BuiltControl& option);

  // The refusal of the window's text boxes waiting to be told.
  PendingRefusal& refusals() { return refusals_; }

 private:
  HFONT font_for(const ControlDef& c, int height_px, int width_px);
  void load_picture(const BuiltControl& c, int width, int height);
  void clip_overlaps();
  void name_for_screen_readers();
  // Fonts, pictures and overlaps for `dpi`; the controls are moved there first when `move`.
  void place(UINT dpi, bool move);

  const FormDef& form_;
  HWND window_;
  UINT dpi_ = 96;
  std::vector<BuiltControl> controls_;
  std::map<std::pair<std::wstring, int>, HFONT> fonts_;
  HBITMAP picture_ = nullptr;
  PendingRefusal refusals_;
};

}  // namespace ui::win32
