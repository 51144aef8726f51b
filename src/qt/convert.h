#pragma once

// The program keeps every text as CP932 bytes; Qt shows UTF-16. These convert between the two.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// CP932 bytes as a QString. Bytes that form no CP932 character show as U+FFFD.
QString from_cp932(std::string_view cp932);

// The text as CP932 bytes, or nothing when CP932 cannot hold one of its characters.
std::optional<std::string> to_cp932(const QString& text);

// A UTF-8 literal of the program's own texts as a QString.
inline QString qs(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace ui
