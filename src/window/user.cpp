/*
 * Keeps one replaceable handler each for messages and focus moves, and looks it up at every call.
 */
#include "window/user.h"

#include <iostream>
#include <utility>

#include "platform/platform.h"

namespace ui {
namespace {

// Built at the first call, so a handler can be set even during static initialisation.
MessageHandler& message_handler() {
  static MessageHandler handler;
  return handler;
}

FocusHandler& focus_handler() {
  static FocusHandler handler;
  return handler;
}

}  // namespace

void set_message_handler(MessageHandler handler) { message_handler() = std::move(handler); }

void set_focus_handler(FocusHandler handler) { focus_handler() = std::move(handler); }

void message_box(const std::string& cp932_text) {
  // An empty handler tests false, so setting one restores standard error.
  if (message_handler()) {
    message_handler()(cp932_text);
    return;
  }
  std::cerr << platform::cp932_to_utf8_shown(cp932_text) << '\n';
}

void move_focus(const std::string& control) {
  if (focus_handler()) focus_handler()(control);
}

}  // namespace ui
