#include "win32/colours.h"

#include <windows.h>

namespace ui::win32 {
namespace {

std::optional<bool>& stand_in() {
  static std::optional<bool> on;
  return on;
}

bool high_contrast() {
  if (stand_in()) return *stand_in();
  HIGHCONTRASTW hc{};
  hc.cbSize = sizeof hc;
  return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) != FALSE &&
         (hc.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace

Colours colours_asked() { return high_contrast() ? Colours::system : Colours::table; }

void set_high_contrast_for_test(std::optional<bool> on) { stand_in() = on; }

}  // namespace ui::win32
