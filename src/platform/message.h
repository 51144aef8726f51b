#pragma once

// The core's one way to talk to the user: a message in a box, shown until it is read. Each
// face of the windows installs its handler; without one, messages go to standard error in
// UTF-8. What else follows from a failure (the focus, another window) is the caller's to do,
// from what the core returned.

#include <functional>
#include <string>

namespace platform {

using MessageHandler = std::function<void(const std::string& cp932_text)>;

void set_message_handler(MessageHandler handler);

void message_box(const std::string& cp932_text);

}  // namespace platform
