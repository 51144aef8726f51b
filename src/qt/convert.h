#pragma once

// The program keeps every text as CP932 bytes; Qt shows UTF-16. The conversion is the platform
// layer's; these adapt Qt's string types to it.

#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <string_view>

namespace ui::qt {

// CP932 bytes as a QString. Bytes that form no CP932 character show as U+FFFD.
QString from_cp932(std::string_view cp932);

// The text as CP932 bytes, or nothing when CP932 cannot hold one of its characters exactly.
std::optional<std::string> to_cp932(const QString& text);

// Qt's UTF-16 as the window layer takes it, and back.
inline std::u16string_view utf16_of(QStringView text) {
  return {text.utf16(), static_cast<std::size_t>(text.size())};
}
inline QString qstring(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A UTF-8 literal of the program's own texts as a QString.
inline QString qs(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace ui::qt
