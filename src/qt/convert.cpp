/*
 * Passes text through the platform layer's CP932 conversions, where only the way back can fail.
 */
#include "qt/convert.h"

#include "platform/text.h"

namespace ui::qt {

QString from_cp932(std::string_view cp932) {
  return qstring(platform::cp932_to_utf16_shown(cp932));
}

std::optional<std::string> to_cp932(const QString& text) {
  return platform::utf16_to_cp932(utf16_of(text));
}

}  // namespace ui::qt
