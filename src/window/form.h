#pragma once

// How a window is described as data: every control with its place, look and tab stop. Each
// face's builder turns a definition into its controls; the tests hold the built window against
// it. The two windows' own tables are in tables.h.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class Kind {
  Frame,
  Label,
  TextBox,
  MultiLineTextBox,
  CheckBox,
  OptionButton,
  Button,
  Picture
};

// What a text box takes from the keyboard. Password boxes take no input method either way.
enum class Entry {
  text,   // any text CP932 holds, composed through the input method
  ascii,  // letters, digits and signs: no input method, and the full-width digits, minus sign
          // and Latin letters that still arrive (pasted) are taken as their ASCII forms
};

struct Rgb {
  std::uint8_t r, g, b;
};

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kRed{255, 0, 0};

// Geometry is in twips relative to the container's client area; texts are UTF-8.
struct ControlDef {
  Kind kind;
  const char* name;
  int index = -1;                   // position in a control array, or -1 for a single control
  const char* container = nullptr;  // the frame that holds the control; nullptr: the window
  int left = 0, top = 0, width = 0, height = 0;
  const char* text = "";       // caption or initial text; "&" marks the access key
  int tab_index = -1;          // -1: the control has no tab index (a picture)
  const char* font = nullptr;  // nullptr: the window's font
  double font_size = 0;        // points
  std::optional<Rgb> fore = std::nullopt;
  std::optional<Rgb> back = std::nullopt;
  int max_length = 0;         // text box: characters the user can type; 0: no limit
  bool password = false;      // text box: shows "*" for every character
  Entry entry = Entry::text;  // text box
  bool disabled = false;      // drawn grey, takes no input
  bool border = false;        // single-line border
  bool centred = false;       // centred text
  bool default_button = false;
  bool visible = true;
  int value = 0;  // check box: 1 ticked; option button: 1 selected
  // The control whose caption names this one for a screen reader; nullptr: its own caption.
  const char* named_by = nullptr;
  const char* accessible_name = nullptr;  // for a control without any caption to borrow
};

struct FormDef {
  const char* name;
  const char* caption;
  int width = 0, height = 0;  // outer size in twips, frame included
  // Where the window opens, from the screen's top-left corner in twips; -1: centred by its load
  // handler instead.
  int left = -1, top = -1;
  int client_width = 0, client_height = 0;  // what the layout needs, in twips
  std::optional<Rgb> back = std::nullopt;
  bool resizable = false;
  const char* font = nullptr;  // the window's font, for controls without their own
  double font_size = 0;
  std::vector<ControlDef> controls;  // a frame comes before the controls it holds
};

// The object name of a control: its name, and its index in brackets for an array member.
std::string object_name(const char* name, int index = -1);
std::string object_name(const ControlDef& c);

// What a screen reader calls the control, UTF-8 without the access key's "&": its
// accessible_name, else the caption of the control that names it, else its own caption; a path
// label is named by the path it shows, which its face keeps as the path changes.
std::string screen_reader_name(const FormDef& form, const ControlDef& c);
// Whether the control can take the keyboard's focus: a box or button that shows and works, and
// a path label, which the keyboard reaches to read the path.
bool takes_keyboard_focus(const ControlDef& c);

// Room for one line of text in a control `h` pixels high, the same on every face: boxes and
// buttons lose `edge` pixels to their frame and margins (6 at 96 dpi).
constexpr int text_room(Kind kind, int h, int edge) {
  switch (kind) {
    case Kind::TextBox:
    case Kind::Button:
      return h - edge;
    case Kind::Label:
    case Kind::CheckBox:
    case Kind::OptionButton:
      return h;
    default:
      return 0;
  }
}

inline constexpr int kTwipsPerPixel = 15;  // at kLogicalDpi
inline constexpr int kLogicalDpi = 96;
// Twips as pixels at `dpi`, rounded to the nearest (a half away from zero).
constexpr int pixels_at(int twips, int dpi) {
  const long long scaled = static_cast<long long>(twips) * dpi;
  const long long half = scaled >= 0 ? 720 : -720;
  return static_cast<int>((scaled + half) / 1440);
}
// Twips as logical pixels.
constexpr int to_pixels(int twips) { return pixels_at(twips, kLogicalDpi); }

}  // namespace ui
