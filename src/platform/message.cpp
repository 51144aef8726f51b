#include "platform/message.h"

#include <cstdio>
#include <utility>

#include "platform/text.h"

namespace platform {
namespace {

MessageHandler& message_handler() {
  static MessageHandler handler;
  return handler;
}

}  // namespace

void set_message_handler(MessageHandler handler) { message_handler() = std::move(handler); }

void message_box(const std::string& cp932_text) {
  if (message_handler()) {
    message_handler()(cp932_text);
    return;
  }
  // stdio rather than a stream: the streams would bring the whole of the library's locale
  // support into the Windows program.
  const std::string shown = cp932_to_utf8_shown(cp932_text) + '\n';
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  std::fflush(stderr);
}

}  // namespace platform
