#include "qt/convert.h"

#include "platform/platform.h"

namespace ui {
namespace {

// One character at a time, for the rare text that fails as a whole.
QString from_cp932_by_character(std::string_view cp932) {
  QString out;
  for (std::size_t i = 0; i < cp932.size();) {
    const bool pair =
        platform::is_lead_byte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size();
    const std::size_t n = pair ? 2 : 1;
    const auto utf8 = platform::cp932_to_utf8(cp932.substr(i, n));
    out += utf8 ? QString::fromUtf8(utf8->data(), static_cast<qsizetype>(utf8->size()))
                : QString(QChar::ReplacementCharacter);
    i += n;
  }
  return out;
}

QString from_utf8(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

QString from_cp932(std::string_view cp932) {
  if (const auto utf8 = platform::cp932_to_utf8(cp932)) return from_utf8(*utf8);
  // Convert the good lines whole; only a broken line goes character by character.
  QString out;
  std::size_t start = 0;
  while (start <= cp932.size()) {
    std::size_t end = cp932.find('\n', start);
    if (end == std::string_view::npos) end = cp932.size();
    const std::string_view line = cp932.substr(start, end - start);
    const auto utf8 = platform::cp932_to_utf8(line);
    out += utf8 ? from_utf8(*utf8) : from_cp932_by_character(line);
    if (end == cp932.size()) break;
    out += QChar('\n');
    start = end + 1;
  }
  return out;
}

std::optional<std::string> to_cp932(const QString& text) {
  if (text.isEmpty()) return std::string();
  return platform::utf8_to_cp932(text.toStdString());
}

}  // namespace ui
