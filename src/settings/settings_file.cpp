// The settings file: 27 lines of key, " = " and value, CP932, CR LF.

#include <algorithm>
#include <cmath>
#include <string_view>
#include <type_traits>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/lookup.h"
#include "platform/message.h"
#include "platform/text.h"
#include "platform/text_file.h"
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

// The file that could not be read at start-up, or that held nothing the program knows (another
// program's file, an encoding no editor marks): no save may replace it in this run, or what it
// holds would be lost.
std::string unreadable_file;
bool unreadable_unknown = false;  // it was read, but held no line of ours

// A line the load could not take. Its field shows a stand-in, which must not replace the user's
// value in the file: the line is written back as it was while the field keeps that stand-in.
struct KeptLine {
  const SettingsKey* key;
  std::string raw;       // the line's bytes, in the file's form
  std::string stand_in;  // the field's value text when the load ended
  std::string shown;     // the value for the eye
};
std::vector<KeptLine> kept_lines;
std::string kept_file;  // the file they were read from
platform::TextForm kept_form = platform::TextForm::cp932;

using Kind = SettingsKey::Kind;

std::string news_key(int i) {
  return std::string("NEWSDATA") + static_cast<char>('0' + i / 10) +
         static_cast<char>('0' + i % 10);
}

std::int16_t& news_element(SettingsRecord& r, int i) {
  return r.news_selected[static_cast<std::size_t>(i)];
}

const SettingsKey* find_key(std::string_view key) {
  for (const SettingsKey& k : settings_keys()) {
    if (platform::ascii_iequal(key, k.key)) return &k;
  }
  return nullptr;
}

void store_int16(std::int16_t& field, std::string_view value) {
  // A number outside the 16-bit range is treated like a missing key.
  if (auto v = ValInt16(value)) field = *v;
}

// The key of a line of the file, or nothing for a line that holds none the program knows.
const SettingsKey* key_of(std::string_view line) {
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return nullptr;
  return find_key(Trim(line.substr(0, eq)));
}

void read_line(const SettingsKey& key, std::string_view line) {
  const std::string_view value = line.substr(line.find('=') + 1);
  std::visit(
      [&](auto field) {
        using Field = decltype(field);
        if constexpr (std::is_same_v<Field, double SettingsRecord::*>) {
          const double v = Val(value);
          if (std::isfinite(v)) Settings.*field = v;
        } else if constexpr (std::is_same_v<Field, std::int16_t SettingsRecord::*>) {
          store_int16(Settings.*field, value);
        } else if constexpr (std::is_same_v<Field, std::string SettingsRecord::*>) {
          std::string copy(value);
          Settings.*field = key.kind == Kind::encoded_text ? text_codec(copy, 1) : Trim(value);
        } else {
          store_int16(news_element(Settings, field), value);
        }
      },
      key.field);
}

std::string settings_failure(const char8_t* failed, int error) {
  return platform::file_failure_text(platform::jp(u8"設定ファイル"), ini_path, platform::jp(failed),
                                     error);
}

// Why no save may be tried now, or nothing.
std::optional<std::string> save_refusal() {
  using platform::jp;
  if (ini_path.empty()) {
    return jp(
        u8"このプログラムのフォルダの名前に\n扱えない文字が含まれているため、\n"
        u8"設定は保存されません。");
  }
  if (ini_path == unreadable_file && unreadable_unknown) {
    return jp(u8"設定ファイル「") + ini_path +
           jp(u8"」は起動時に設定として読み取れなかったため、\n上書きせずにそのまま残します。\n"
              u8"ファイルの中身を確かめるか別の場所に移してから、\nプログラムを起動し直して下さい"
              u8"。");
  }
  if (ini_path == unreadable_file) {
    return jp(u8"設定ファイル「") + ini_path +
           jp(u8"」は起動時に読み込めなかったため、\n上書きせずにそのまま残します。\n"
              u8"ファイルのアクセス権を直してから、\nプログラムを起動し直して下さい。");
  }
  if (const auto field = field_with_control_character()) {
    return jp(u8"「") + *field +
           jp(u8"」に改行などの制御文字が含まれているため、\n設定ファイル「") + ini_path +
           jp(u8"」を保存しませんでした。");
  }
  return std::nullopt;
}

// The line kept for `key` while its field still shows the stand-in, or nothing.
const KeptLine* kept_line(const SettingsKey& key) {
  if (kept_file != ini_path) return nullptr;
  for (const KeptLine& kept : kept_lines) {
    if (kept.key == &key && settings_value_text(Settings, key) == kept.stand_in) return &kept;
  }
  return nullptr;
}

// Writes the file; true when the new file is in place.
bool write_settings_file() {
  if (const auto refusal = save_refusal()) {
    platform::message_box(*refusal);
    return false;
  }
  // A kept line is in the form the editor gave the file, and the other lines join it there.
  std::vector<KeptLine> still_kept;
  for (const SettingsKey& key : settings_keys()) {
    if (const KeptLine* kept = kept_line(key)) still_kept.push_back(*kept);
  }
  const platform::TextForm form = still_kept.empty() ? platform::TextForm::cp932 : kept_form;
  const std::string line_end = *platform::cp932_in_form("\r\n", form);
  std::string bytes(platform::form_mark(form));
  auto kept = still_kept.begin();
  for (const SettingsKey& key : settings_keys()) {
    // The secrets are trimmed in place, as the record keeps them trimmed after a save.
    const std::string line =
        key.key + " = " +
        (key.kind == Kind::encoded_text
             ? text_codec(Settings.*std::get<std::string SettingsRecord::*>(key.field), 0)
             : settings_value_text(Settings, key));
    if (kept != still_kept.end() && kept->key == &key) {
      bytes += (kept++)->raw + line_end;
      continue;
    }
    const auto in_form = platform::cp932_in_form(line, form);
    if (!in_form) {
      platform::message_box(
          platform::jp(u8"設定ファイル「") + ini_path +
          platform::jp(u8"」は、読み取れなかった行を残すため、\nエディタが保存した文字コードで"
                       u8"書きますが、\n「") +
          (key.label != nullptr ? platform::jp(key.label) : key.key) +
          platform::jp(u8"」の値はその文字コードで書けないため、\n保存しませんでした。"));
      return false;
    }
    bytes += *in_form + line_end;
  }
  platform::AtomicFile out(ini_path);
  out.write(bytes);
  if (!out.commit()) {
    platform::message_box(settings_failure(u8"を保存できませんでした。", out.error()));
    return false;
  }
  // A line written over is gone from the file: a later stand-in must not bring it back.
  kept_lines = std::move(still_kept);
  if (out.sync_error() != 0) {
    platform::message_box(
        settings_failure(u8"は保存しましたが、ディスクへの書き込みを\n確定できませんでした。"
                         u8"すぐに電源が切れると、\n変更が失われることがあります。",
                         out.sync_error()));
  }
  return true;
}

}  // namespace

const std::vector<SettingsKey>& settings_keys() {
  static const std::vector<SettingsKey> keys = [] {
    using R = SettingsRecord;
    std::vector<SettingsKey> k = {
        {"MN150", Kind::number, &R::use_mn150},
        {"ZAURUS", Kind::encoded_text, &R::nifty_password, u8"Nifty のﾊﾟｽﾜｰﾄﾞ"},
        {"NIFTERM", Kind::folder, &R::nifterm_dir, u8"Niftermの位置"},
    };
    for (int i = 1; i <= 18; ++i) k.push_back({news_key(i), Kind::integer, i});
    k.push_back({"MAINICHI", Kind::encoded_text, &R::nifty_id, u8"Nifty のID"});
    k.push_back({"SCRIPTTYPE", Kind::integer, &R::script_type});
    k.push_back({"MIDOKU", Kind::integer, &R::read_mode});
    k.push_back({"MIDOKUNUM", Kind::integer, &R::read_count});
    k.push_back({"MIDOKURC", Kind::integer, &R::reset_unread});
    k.push_back({"SCRIPTNAME", Kind::text, &R::script_name, u8"スクリプト名"});
    return k;
  }();
  return keys;
}

std::string settings_value_text(const SettingsRecord& record, const SettingsKey& key) {
  return std::visit(
      [&](auto field) -> std::string {
        using Field = decltype(field);
        if constexpr (std::is_same_v<Field, double SettingsRecord::*>) {
          // The number follows the separator directly; the reader takes it with or without a
          // blank.
          return number_text(record.*field);
        } else if constexpr (std::is_same_v<Field, std::int16_t SettingsRecord::*>) {
          return Str(record.*field);
        } else if constexpr (std::is_same_v<Field, std::string SettingsRecord::*>) {
          std::string copy = record.*field;
          return key.kind == Kind::encoded_text ? text_codec(copy, 0) : copy;
        } else {
          return Str(record.news_selected[static_cast<std::size_t>(field)]);
        }
      },
      key.field);
}

std::optional<std::string> field_with_control_character() {
  for (const SettingsKey& key : settings_keys()) {
    const auto* text = std::get_if<std::string SettingsRecord::*>(&key.field);
    if (text != nullptr && has_control_character(Settings.**text)) return platform::jp(key.label);
  }
  return std::nullopt;
}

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

std::vector<SettingsLineNotTaken> settings_lines_not_taken() {
  std::vector<SettingsLineNotTaken> lines;
  if (kept_file != ini_path) return lines;
  for (const KeptLine& kept : kept_lines) lines.push_back({kept.key->key, kept.shown});
  return lines;
}

void load_settings() {
  kept_lines.clear();
  if (ini_path.empty()) return;  // told at start-up
  platform::recover_cut_write(ini_path);
  if (!platform::file_exists(ini_path) && !write_settings_file()) return;
  platform::LineReader in(ini_path);
  if (in.error() != 0) {
    unreadable_file = ini_path;
    // A file too large to read is no matter of rights: what it holds is to be looked at.
    unreadable_unknown = in.error() == platform::kErrors.too_large;
    platform::message_box(
        platform::file_failure_text(platform::jp(u8"設定ファイル"), ini_path,
                                    platform::jp(u8"を読み込めませんでした。"), in.error(),
                                    platform::Access::read) +
        platform::jp(unreadable_unknown
                         ? u8"\nこのファイルは上書きしません。ファイルの中身を確かめるか\n"
                           u8"別の場所に移してから、プログラムを起動し直して下さい。"
                         : u8"\nこのファイルは上書きしません。ファイルのアクセス権を\n"
                           u8"直してから、プログラムを起動し直して下さい。"));
    return;
  }
  // A file that an editor saved in UTF-8 or UTF-16 gives its lines as if typed, in CP932; a
  // line that CP932 cannot hold leaves its field as it was, and is kept and told. The next save
  // writes the program's own form, unless it keeps such a line.
  std::string line;
  bool exact = true;
  bool any_text = false;
  bool any_key = false;
  kept_file = ini_path;
  kept_form = in.form();
  while (in.next(line, &exact)) {
    any_text = any_text || !Trim(line).empty();
    const SettingsKey* key = key_of(line);
    if (key == nullptr) continue;
    any_key = true;
    // A folder's name is taken only where its CP932 text names the folder the file names: a
    // JIS form made CP932's own (〜 as ～) would name a look-alike beside it.
    if (exact && key->kind == Kind::folder && in.form() != platform::TextForm::cp932 &&
        platform::cp932_in_form(line, in.form()) != in.raw()) {
      exact = false;
    }
    // A later line of the key decides, as it would have been read over an earlier one.
    std::erase_if(kept_lines, [&](const KeptLine& k) { return k.key == key; });
    if (exact) {
      read_line(*key, line);
    } else {
      // The key and the separator are ASCII, shown as themselves: the value follows the "=".
      const std::string shown = platform::shown_with_codes(in.raw(), in.form());
      const std::string value = Trim(std::string_view(shown).substr(shown.find('=') + 1));
      kept_lines.push_back({key, std::string(in.raw()), {}, value});
    }
  }
  for (KeptLine& kept : kept_lines) kept.stand_in = settings_value_text(Settings, *kept.key);
  if (unreadable_file == ini_path) unreadable_file.clear();  // read again, and readable now
  if (any_text && !any_key) {
    unreadable_file = ini_path;
    unreadable_unknown = true;
    platform::message_box(platform::jp(u8"設定ファイル「") + ini_path +
                          platform::jp(u8"」には、このプログラムの設定が\n見つかりませんでした。"
                                       u8"このファイルは上書きしません。\nファイルの中身を確か"
                                       u8"めるか別の場所に移してから、\nプログラムを起動し直して"
                                       u8"下さい。"));
  }
}
