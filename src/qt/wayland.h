#pragma once

// What Qt's Wayland plugin (Qt 6.4) needs from the program before QApplication starts.

#include <string>
#include <vector>

namespace ui::qt {

// The text-input protocol to name in QT_WAYLAND_TEXT_INPUT_PROTOCOL for a compositor offering
// `globals` (its interfaces' names): one it does not offer when it offers no seat, so that Qt
// makes no Wayland input method; empty when it offers a seat, where Qt's own choice stands.
std::string text_input_without_seat(const std::vector<std::string>& globals);

// Asks the compositor Qt will connect to for its globals and names that protocol, unless the
// user chose an input method or a protocol, Qt will not use Wayland, or the compositor offers a
// seat. Call before QApplication.
void prepare_wayland();

}  // namespace ui::qt
