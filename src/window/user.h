#pragma once

// The program's one way to talk to the user: a message in a box and a move of the keyboard
// focus. Each face of the windows installs its handlers; without one, messages go to standard
// error in UTF-8 and focus requests are ignored. The core reaches the user only through here.

#include <functional>
#include <string>

namespace ui {

using MessageHandler = std::function<void(const std::string& cp932_text)>;
// Moves the focus to the control of that object name in the main window.
using FocusHandler = std::function<void(const std::string& control)>;

void set_message_handler(MessageHandler handler);
void set_focus_handler(FocusHandler handler);

void message_box(const std::string& cp932_text);
void move_focus(const std::string& control);

}  // namespace ui
