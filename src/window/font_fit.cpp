#include "window/font_fit.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

// Frame and margins at 96 dpi: a line of a box or button loses 6 pixels of its height, the
// text of a box 10 pixels of its width.
constexpr int kEdge = 6;
constexpr int kBoxMargins = 10;

int at_dpi(int pixels96, int dpi) { return pixels_at(pixels96 * kTwipsPerPixel, dpi); }

}  // namespace

int table_font_pixels(const FormDef& form, const ControlDef& c, int dpi) {
  const double points = c.font != nullptr ? c.font_size : form.font_size;
  return static_cast<int>(std::lround(points * dpi / 72.0));
}

int fitted_font_pixels(const FormDef& form, const ControlDef& c, int width, int height, int dpi,
                       const MeasureFont& measure) {
  int pixels = table_font_pixels(form, c, dpi);
  const int room = text_room(c.kind, height, at_dpi(kEdge, dpi));
  const bool fills_box = c.kind == Kind::TextBox && c.max_length > 0;
  const std::string widest =
      fills_box ? std::string(static_cast<std::size_t>(c.max_length), 'W') : std::string();
  const int text_width = width - at_dpi(kBoxMargins, dpi);
  if (room <= 0 && !fills_box) return pixels;
  // Each round is smaller than the last, so the loop ends; the bound only guards the measure.
  for (int round = 0; round < 64 && pixels > kSmallestFontPixels; ++round) {
    const TextExtent e = measure(pixels, widest);
    const bool too_tall = room > 0 && e.height > room;
    const bool too_wide = fills_box && e.width > text_width;
    if (!too_tall && !too_wide) break;
    int next = pixels - 1;
    // A font too tall shrinks in proportion at once; then a pixel at a time.
    if (too_tall) next = std::min(next, pixels * room / e.height);
    pixels = std::max(kSmallestFontPixels, next);
  }
  return pixels;
}

}  // namespace ui
