#pragma once

// Every choice of the user, held once for the whole run, and the paths fixed at start-up.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct SettingsRecord {
  double use_mn150 = 0;     // non-zero: the 150-character newspaper; set only by the file
  std::string nifterm_dir;  // as chosen, with its final separator; as typed; or empty
  std::array<std::int16_t, 19> news_selected{};  // elements 1 to 18; 0 is never used
  std::int16_t script_type = 0;                  // 0: log in again afterwards; otherwise log off
  std::int16_t read_mode = 1;  // 0: all unread items; otherwise the newest read_count
  std::int16_t read_count = 1;
  std::int16_t reset_unread = 1;  // exactly 1: reset the unread count after reading
  std::string nifty_id;
  std::string nifty_password;
  std::string script_name = "osterlin";

  bool operator==(const SettingsRecord&) const = default;
};

extern SettingsRecord Settings;
extern std::string app_dir;   // the executable's directory, ending in one separator
extern std::string ini_path;  // app_dir + the settings file name; empty when it has no name

inline constexpr const char* kSettingsFileName = "TALVENKO.INI";
inline constexpr const char* kHelpFileName = "TRESKALO.TXT";

// One line of the settings file: its key, the field it carries and how the value is written.
struct SettingsKey {
  enum class Kind { number, integer, text, folder, encoded_text };
  std::string key;
  Kind kind;
  // The field: a member, or the element of news_selected that a conference line holds.
  std::variant<double SettingsRecord::*, std::int16_t SettingsRecord::*,
               std::string SettingsRecord::*, int>
      field;
  const char8_t* label = nullptr;  // a text field as the user knows it
};

// The 27 lines in the order in which they are written.
const std::vector<SettingsKey>& settings_keys();

// The value text that the settings file holds for `key` of `record`.
std::string settings_value_text(const SettingsRecord& record, const SettingsKey& key);

// The label of the first text field of Settings that holds a control character (a byte below
// 0x20, or 0x7F), which would break a line of the settings file or of the script; or nothing.
std::optional<std::string> field_with_control_character();

// Gives news_selected its 18 elements, all 0.
void dimension_news_selected();

// Sets app_dir and ini_path from the executable's directory. A directory that CP932 cannot
// name is told, and leaves both empty: nothing is then read or written beside the program.
void init_paths();

// Sets app_dir and ini_path as if the program were in `dir` (tools and tests).
void set_app_dir(const std::string& dir);

// Reads the settings file over Settings; writes it first when it is missing. A file that
// exists but cannot be read is told, and no later save replaces it.
void load_settings();

// Writes the whole settings file from Settings; tells the user when that fails. A line that the
// load could not take stays in the file, as it was, while its field keeps the value it had then;
// the file is then written in the form the editor gave it, as only that form holds the line.
void save_settings();

// A line of the settings file whose value the load could not take: CP932 cannot hold it, or, for
// a folder, holds it only as a look-alike that names another folder. Its field kept the value
// it had. The key is the table's; the value is as the file holds it, trimmed, with what CP932
// lacks named by its code ("caf<U+00E9>").
struct SettingsLineNotTaken {
  std::string key;
  std::string value;
};
// The lines that the last load_settings could not take, in the file's order.
std::vector<SettingsLineNotTaken> settings_lines_not_taken();

// Trims `text` in place and returns it encoded (mode 0) or decoded (any other mode).
std::string text_codec(std::string& text, std::int16_t mode);
