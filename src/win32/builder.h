#pragma once

// Turns a window's table into native controls: one child per entry, at 15 twips per pixel
// scaled by the window's DPI, in the table's tab order. Frames are plain group boxes under the
// controls they hold, which lie beside them in the window.

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "window/controls.h"
#include "window/font_fit.h"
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
  double greyed_value = kGreyedValue;  // what a greyed check box stands for
  bool clipped = false;                // has a window region from clip_overlaps
};

// The DPI the window is drawn at: the monitor's where the system tells it, else the screen's.
UINT dpi_of(HWND window);
// The control's rectangle in the window's client area; a frame's members are offset by it.
RECT control_rect(const FormDef& form, const ControlDef& c, UINT dpi);
// The child-window id of a table entry.
int control_id(const FormDef& form, const std::string& name);
// The outer size that gives the table's client size at the DPI.
SIZE outer_size(const FormDef& form, DWORD style, DWORD ex_style, UINT dpi);

// What a table's face is asked for by, `pixels` high: a face the system lacks falls back to one
// of the kind window/fonts.h gives it.
LOGFONTW font_request(const char* face, int pixels);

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
  const FormDef& definition() const { return form_; }

  // The refusal of the window's text boxes waiting to be told.
  PendingRefusal& refusals() { return refusals_; }

 private:
  HFONT font_for(HDC dc, const ControlDef& c, int height_px, int width_px);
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
  // What a face measured at a size, for a sample: most controls share their face and size.
  std::map<std::tuple<std::wstring, int, std::string>, TextExtent> measured_;
  HBITMAP picture_ = nullptr;
  PendingRefusal refusals_;
};

}  // namespace ui::win32
