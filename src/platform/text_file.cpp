// Text files read whole in the form an editor saved them, over each system's open for reading
// (os.h; posix/text_file.cpp, win32/text_file.cpp).

#include <algorithm>
#include <utility>

#include "platform/errors.h"
#include "platform/fault.h"
#include "platform/os.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace platform {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
// A read that another process blocks for a moment (Windows: a program that holds the file
// without read sharing, a scanner or an editor saving, or a lock on a part of it) is tried
// again this often and this far apart, as SQLite does, before it counts as failed.
constexpr int kReadTries = 10;
constexpr int kReadPauseMs = 25;

// 0 when the bytes are no UTF-8 or plain ASCII; otherwise the length of the longest multi-byte
// sequence they hold.
std::size_t utf8_longest_sequence(std::string_view bytes) {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Lead bytes and the range of the first continuation byte that keeps the form shortest
    // and outside the surrogates (RFC 3629).
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return 0;
    }
    if (bytes.size() - i < n) return 0;
    for (std::size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(bytes[i + k]);
      if (t < (k == 1 ? low : 0x80) || t > (k == 1 ? high : 0xBF)) return 0;
    }
    longest = std::max(longest, n);
    i += n;
  }
  return longest;
}

// A text that a person wrote elsewhere, as CP932: exact when every character converts, the
// JIS forms taken as CP932's own; otherwise with "?" for each character that does not.
std::string written_cp932(std::u16string text, bool& exact) {
  for (char16_t& c : text) c = cp932_form(c);
  if (auto whole = utf16_to_cp932(text)) {
    exact = true;
    return *whole;
  }
  exact = false;
  return utf16_to_cp932_shown(text);
}

// Reads the whole of an open file, at most `limit` bytes; 0 or why not.
int read_all(std::FILE* file, std::size_t limit, std::string& bytes) {
  constexpr std::size_t kChunk = 64 * 1024;
  // Room for the whole file at once where its size is known: a string grown chunk by chunk
  // moved a large file several times over, each time into memory not yet touched (15 ms for
  // 10 MB, in one stretch before the help window's first events).
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    if (size > 0) bytes.reserve(std::min(static_cast<std::size_t>(size), limit) + kChunk + 1);
    if (std::fseek(file, 0, SEEK_SET) != 0) return kErrors.io;
  }
  std::size_t have = 0;
  for (int tries = 1;;) {
    int e = detail::injected(fault::Call::read);
    if (e == 0) {
      bytes.resize(have + kChunk);
      const std::size_t n = std::fread(bytes.data() + have, 1, kChunk, file);
      have += n;
      bytes.resize(have);
      if (have > limit) return kErrors.too_large;
      if (n == kChunk) continue;
      if (!std::ferror(file)) return 0;  // the end
      e = detail::last_read_error();
    }
    if (!os::read_again(e) || tries++ >= kReadTries) return e;
    // Another process's lock on a part of the file: wait, and read on from where it stopped.
    std::clearerr(file);
    if (std::fseek(file, static_cast<long>(have), SEEK_SET) != 0) return e;
    os::pause_ms(kReadPauseMs);
  }
}

}  // namespace

TextForm text_form(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return TextForm::utf8;
  if (bytes.starts_with(kUtf16LeMark)) return TextForm::utf16le;
  if (bytes.starts_with(kUtf16BeMark)) return TextForm::utf16be;
  if (utf8_longest_sequence(bytes) == 0) return TextForm::cp932;
  if (written_utf8_to_cp932(bytes)) return TextForm::utf8;
  // CP932 bytes can be valid UTF-8 too (ﾃｱ, C3 A1, is á; a kanji of row EF and ｿ make EF BB BF,
  // U+FEFF), while a Japanese text saved as UTF-8 is almost never valid CP932: a file whose
  // UTF-8 reading CP932 cannot hold, but which CP932 holds as it is, is the program's own.
  return cp932_to_utf16(bytes) ? TextForm::cp932 : TextForm::utf8;
}

LineReader::LineReader(const std::string& path, std::size_t limit) {
  std::FILE* file = nullptr;
  for (int tries = 1;; ++tries) {
    error_ = detail::injected(fault::Call::open_read);
    if (error_ == 0) file = os::open_for_reading(path, error_);
    if (file != nullptr || !os::read_again(error_) || tries >= kReadTries) break;
    os::pause_ms(kReadPauseMs);
  }
  if (file == nullptr) return;
  error_ = read_all(file, limit, bytes_);
  std::fclose(file);
  if (error_ != 0) {
    bytes_.clear();
    return;
  }
  form_ = text_form(bytes_);
  if (form_ == TextForm::utf8 && bytes_.starts_with(kUtf8Mark)) pos_ = kUtf8Mark.size();
  const bool wide = form_ == TextForm::utf16le || form_ == TextForm::utf16be;
  if (wide) pos_ = 2;
  // An odd last byte of UTF-16 is half a character: it is dropped, as an editor would. DOS
  // editors end a text with Ctrl-Z, and CP/M's filled the last record with them: only those at
  // the very end are the mark, one followed by text is a character of the text.
  std::size_t end = wide ? bytes_.size() - bytes_.size() % 2 : bytes_.size();
  const std::string_view ctrl_z = !wide                        ? "\x1A"
                                  : form_ == TextForm::utf16le ? std::string_view("\x1A\0", 2)
                                                               : std::string_view("\0\x1A", 2);
  while (end >= pos_ + ctrl_z.size() &&
         std::string_view(bytes_).substr(end - ctrl_z.size(), ctrl_z.size()) == ctrl_z) {
    end -= ctrl_z.size();
  }
  bytes_.erase(end);
}

std::string_view form_mark(TextForm form) {
  switch (form) {
    case TextForm::utf8:
      return kUtf8Mark;
    case TextForm::utf16le:
      return kUtf16LeMark;
    case TextForm::utf16be:
      return kUtf16BeMark;
    case TextForm::cp932:
      break;
  }
  return {};
}

std::optional<std::string> cp932_in_form(std::string_view cp932, TextForm form) {
  if (form == TextForm::cp932) return std::string(cp932);
  if (form == TextForm::utf8) return cp932_to_utf8(cp932);
  const auto units = cp932_to_utf16(cp932);
  if (!units) return std::nullopt;
  std::string bytes;
  for (const char16_t u : *units) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    bytes += form == TextForm::utf16le ? low : high;
    bytes += form == TextForm::utf16le ? high : low;
  }
  return bytes;
}

std::string shown_with_codes(std::string_view bytes, TextForm form) {
  if (form == TextForm::cp932) return std::string(bytes);
  std::string shown;
  auto code = [&](const char* prefix, unsigned value, int width) {
    shown.append(prefix).append(hex_text(value, width, true)).append(">");
  };
  // One character as its units: itself where CP932 holds it exactly, else its code.
  auto character = [&](std::u16string_view units) {
    if (const auto cp932 = utf16_to_cp932(units)) {
      shown += *cp932;
    } else if (units.size() == 2) {
      code("<U+", 0x10000u + ((units[0] - 0xD800u) << 10) + (units[1] - 0xDC00u), 5);
    } else {
      code("<U+", units[0], 4);
    }
  };
  if (form == TextForm::utf8) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      const std::size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      const auto units = n <= bytes.size() - i ? utf8_to_utf16(bytes.substr(i, n)) : std::nullopt;
      if (units && !units->empty()) {
        character(*units);
        i += n;
      } else {
        code("<", c, 2);
        ++i;
      }
    }
    return shown;
  }
  const bool little = form == TextForm::utf16le;
  auto unit = [&](std::size_t at) {
    const auto a = static_cast<unsigned char>(bytes[at]);
    const auto b = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char16_t>(little ? a | (b << 8) : (a << 8) | b);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char16_t v = unit(i + 2);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        const char16_t pair[] = {u, v};
        character(std::u16string_view(pair, 2));
        i += 2;
        continue;
      }
    }
    character(std::u16string_view(&u, 1));
  }
  return shown;
}

bool LineReader::next_unit_line(std::u16string& line) {
  const bool little = form_ == TextForm::utf16le;
  auto unit = [&](std::size_t at) {
    const auto a = static_cast<unsigned char>(bytes_[at]);
    const auto b = static_cast<unsigned char>(bytes_[at + 1]);
    return static_cast<char16_t>(little ? a | (b << 8) : (a << 8) | b);
  };
  line.clear();
  const std::size_t end = bytes_.size();
  if (pos_ >= end) return false;
  const std::size_t start = pos_;
  while (pos_ < end) {
    const char16_t c = unit(pos_);
    if (c == u'\n' || c == u'\r') {
      raw_ = std::string_view(bytes_).substr(start, pos_ - start);
      pos_ += 2;
      if (c == u'\r' && pos_ < end && unit(pos_) == u'\n') pos_ += 2;
      return true;
    }
    pos_ += 2;
    line += c;
  }
  raw_ = std::string_view(bytes_).substr(start, pos_ - start);
  return true;
}

bool LineReader::next(std::string& line, bool* exact) {
  line.clear();
  bool converted = true;
  if (form_ == TextForm::utf16le || form_ == TextForm::utf16be) {
    std::u16string units;
    if (!next_unit_line(units)) return false;
    line = written_cp932(std::move(units), converted);
  } else {
    if (pos_ >= bytes_.size()) return false;
    const std::size_t end = std::min(bytes_.find_first_of("\r\n", pos_), bytes_.size());
    const std::string_view raw = std::string_view(bytes_).substr(pos_, end - pos_);
    raw_ = raw;
    pos_ = end;
    if (pos_ < bytes_.size() && bytes_[pos_++] == '\r' && pos_ < bytes_.size() &&
        bytes_[pos_] == '\n') {
      ++pos_;
    }
    if (form_ == TextForm::cp932) {
      line = raw;
    } else if (auto units = utf8_to_utf16(raw)) {
      line = written_cp932(std::move(*units), converted);
    } else {  // a broken line in a file marked as UTF-8
      line = utf8_to_cp932_shown(raw);
      converted = false;
    }
  }
  if (exact != nullptr) *exact = converted;
  return true;
}

}  // namespace platform
