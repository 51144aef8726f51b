// The settings file: 27 lines of key, " = " and value, CP932, CR LF.

#include <cmath>
#include <string_view>

#include "platform/platform.h"
#include "settings/settings.h"
#include "settings/text.h"

namespace {

// The codec shifts a character within its own class, so every text comes back exactly, a
// two-byte character stays two bytes, and no shift can produce a blank, CR or LF that the
// reader would trim or split on. Bytes outside the classes (blanks, control codes, codes that
// are no CP932 character) are kept as they are.
constexpr int kCodecOffset = 3;

struct Ring {
  unsigned char first;
  unsigned char last;
};
constexpr Ring kAsciiRing{0x21, 0x7E};  // printable ASCII but the blank
constexpr Ring kKanaRing{0xA1, 0xDF};   // half-width katakana

unsigned char rotate(Ring r, unsigned char c, int by) {
  const int size = r.last - r.first + 1;
  const int index = ((c - r.first + by) % size + size) % size;
  return static_cast<unsigned char>(r.first + index);
}

// Second bytes of two-byte characters: 0x40..0x7E and 0x80..0xFC, as one ring of 188.
bool is_trail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

unsigned char rotate_trail(unsigned char c, int by) {
  constexpr int size = 188;
  const int index = c <= 0x7E ? c - 0x40 : c - 0x41;
  const int moved = ((index + by) % size + size) % size;
  return static_cast<unsigned char>(moved < 63 ? 0x40 + moved : 0x41 + moved);
}

unsigned char rotate_single(unsigned char c, int by) {
  if (c >= kAsciiRing.first && c <= kAsciiRing.last) return rotate(kAsciiRing, c, by);
  if (c >= kKanaRing.first && c <= kKanaRing.last) return rotate(kKanaRing, c, by);
  return c;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// "NEWSDATA" and exactly two digits from 01 to 18; 0 when the key is no news key.
int news_index(std::string_view key) {
  constexpr std::string_view kPrefix = "NEWSDATA";
  if (key.size() != kPrefix.size() + 2 || !ascii_iequal(key.substr(0, kPrefix.size()), kPrefix)) {
    return 0;
  }
  const char tens = key[kPrefix.size()];
  const char ones = key[kPrefix.size() + 1];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return 0;
  const int i = (tens - '0') * 10 + (ones - '0');
  return i >= 1 && i <= 18 ? i : 0;
}

void store_int16(std::int16_t& field, std::string_view value) {
  // A number outside the 16-bit range is treated like a missing key.
  if (auto v = ValInt16(value)) field = *v;
}

void read_line(std::string_view line) {
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return;
  const std::string key = Trim(line.substr(0, eq));
  const std::string_view value = line.substr(eq + 1);
  auto is = [&](const char* name) { return ascii_iequal(key, name); };

  if (const int i = news_index(key)) {
    store_int16(Settings.news_selected[static_cast<std::size_t>(i)], value);
  } else if (is("MN150")) {
    const double v = Val(value);
    if (std::isfinite(v)) Settings.use_mn150 = v;
  } else if (is("ZAURUS")) {
    std::string copy(value);
    Settings.nifty_password = text_codec(copy, 1);
  } else if (is("NIFTERM")) {
    Settings.nifterm_dir = Trim(value);
  } else if (is("MAINICHI")) {
    std::string copy(value);
    Settings.nifty_id = text_codec(copy, 1);
  } else if (is("SCRIPTTYPE")) {
    store_int16(Settings.script_type, value);
  } else if (is("MIDOKU")) {
    store_int16(Settings.read_mode, value);
  } else if (is("MIDOKUNUM")) {
    store_int16(Settings.read_count, value);
  } else if (is("MIDOKURC")) {
    store_int16(Settings.reset_unread, value);
  } else if (is("SCRIPTNAME")) {
    Settings.script_name = Trim(value);
  }
}

// Writes the file; true when it is wholly on disk.
bool write_settings_file() {
  platform::AtomicFile out(ini_path);
  auto line = [&](std::string_view key, std::string_view value) {
    out.write(key);
    out.write(" = ");
    out.write_line(value);
  };
  // The number follows the separator directly; the reader takes it with or without a blank.
  line("MN150", number_text(Settings.use_mn150));
  line("ZAURUS", text_codec(Settings.nifty_password, 0));
  line("NIFTERM", Settings.nifterm_dir);
  for (int i = 1; i <= 18; ++i) {
    const std::string key =
        std::string("NEWSDATA") + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10);
    line(key, Str(Settings.news_selected[static_cast<std::size_t>(i)]));
  }
  line("MAINICHI", text_codec(Settings.nifty_id, 0));
  line("SCRIPTTYPE", Str(Settings.script_type));
  line("MIDOKU", Str(Settings.read_mode));
  line("MIDOKUNUM", Str(Settings.read_count));
  line("MIDOKURC", Str(Settings.reset_unread));
  line("SCRIPTNAME", Settings.script_name);
  if (out.commit()) return true;
  std::string text = platform::jp(u8"設定ファイル「");
  text += ini_path;
  text += platform::jp(u8"」を保存できませんでした。\n理由: ");
  text += platform::describe_error(out.error());
  platform::message_box(text);
  return false;
}

}  // namespace

std::string text_codec(std::string& text, std::int16_t mode) {
  text = Trim(text);
  const int by = mode == 0 ? kCodecOffset : -kCodecOffset;
  std::string result(text);
  for (std::size_t i = 0; i < result.size(); ++i) {
    const auto c = static_cast<unsigned char>(result[i]);
    if (platform::is_lead_byte(c) && i + 1 < result.size()) {
      const auto t = static_cast<unsigned char>(result[++i]);
      if (is_trail(t)) result[i] = static_cast<char>(rotate_trail(t, by));
    } else {
      result[i] = static_cast<char>(rotate_single(c, by));
    }
  }
  return result;
}

void save_settings() { write_settings_file(); }

void load_settings() {
  if (!platform::file_exists(ini_path) && !write_settings_file()) return;
  platform::LineReader in(ini_path);
  std::string line;
  while (in.next(line)) read_line(line);
  if (in.error() != 0) {
    std::string text = platform::jp(u8"設定ファイル「");
    text += ini_path;
    text += platform::jp(u8"」を読み込めませんでした。\n理由: ");
    text += platform::describe_error(in.error());
    platform::message_box(text);
  }
}
