#pragma once

// What Qt's Wayland plugin (Qt 6.4) needs from the program before QApplication starts, and the
// room its own title bars need.

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace ui::qt {

// The text-input protocol to name in QT_WAYLAND_TEXT_INPUT_PROTOCOL for a compositor offering
// `globals` (its interfaces' names): one it does not offer when it offers no seat, so that Qt
// makes no Wayland input method; empty when it offers a seat, where Qt's own choice stands.
std::string text_input_without_seat(const std::vector<std::string>& globals);

// Whether Qt draws the windows' title bars itself, for a compositor offering `globals`, by Qt
// 6.4's rules: unless QT_WAYLAND_DISABLE_WINDOWDECORATION (`disabled`) is a number other than 0
// or the compositor draws them (`xdg-decoration`). `plugin` is QT_WAYLAND_DECORATION: another
// decoration than Qt's bradient lays its title out its own way, unknown here, so it is not
// counted as Qt's.
bool qt_draws_title_bars(const std::vector<std::string>& globals, const QByteArray& disabled,
                         const QByteArray& plugin);

// Asks the compositor Qt will connect to for its globals and names that protocol, unless the
// user chose an input method or a protocol, Qt will not use Wayland, or the compositor offers a
// seat; and notes whether Qt will draw the title bars. Call before QApplication.
void prepare_wayland();

// As prepare_wayland found it, once Qt runs on Wayland; false elsewhere.
bool qt_draws_title_bars();

// The narrowest client width at which Qt's own title bar shows `title` whole, where Qt draws
// the title bars (qt_draws_title_bars); 0 elsewhere.
int own_title_bar_width(const QString& title);

}  // namespace ui::qt
