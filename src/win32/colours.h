#pragma once

// Whose colours the windows are drawn in: Windows' high contrast asks every program for the
// system's own, the tables' white ground and coloured captions included.

#include <optional>

#include "window/colours.h"

namespace ui::win32 {

Colours colours_asked();

// Tests: stands in for the system's high-contrast setting (Wine keeps none); nullopt: the
// system's again.
void set_high_contrast_for_test(std::optional<bool> on);

}  // namespace ui::win32
