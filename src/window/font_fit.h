#pragma once

// The size a control's font is drawn at, the same on every face. The raster faces of the
// original snap to a cell that fits the control; a scalable substitute shrinks the same way, so
// no caption is cut at its foot, and a box shows all the characters it takes. The face
// measures its own font; the rule chooses the size.

#include <functional>
#include <string>

#include "window/form.h"

namespace ui {

struct TextExtent {
  int height = 0;  // of a line, in pixels
  int width = 0;   // of the sample text, in pixels
};

// The face's font for the control at `pixels` pixels, measured: its line height and the width
// of `sample` (ASCII; empty: width 0).
using MeasureFont = std::function<TextExtent(int pixels, const std::string& sample)>;

inline constexpr int kSmallestFontPixels = 6;

// The table's size of the control's font (its own, else the window's) in pixels at `dpi`.
int table_font_pixels(const FormDef& form, const ControlDef& c, int dpi);

// The pixel size of the control's font in a control `width` x `height` pixels at `dpi`: the
// table's size, made smaller until a line fits the room text_room gives the control and, for
// a text box with a typing limit, that many of its widest characters ("W") fit within its
// frame and margins; never below kSmallestFontPixels.
int fitted_font_pixels(const FormDef& form, const ControlDef& c, int width, int height, int dpi,
                       const MeasureFont& measure);

}  // namespace ui
