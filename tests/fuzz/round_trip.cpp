#include "round_trip.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/message.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "settings/settings.h"

namespace fuzz {
namespace {

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_whole(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Every field unlike the defaults, so a key the writer forgot shows as a difference.
SettingsRecord unlike_any_file() {
  SettingsRecord r;
  r.use_mn150 = 7.25;
  r.nifterm_dir = "unset/";
  r.news_selected.fill(9);
  r.script_type = 9;
  r.read_mode = 9;
  r.read_count = 9;
  r.reset_unread = 9;
  r.nifty_id = "UNSET";
  r.nifty_password = "unset";
  r.script_name = "unset";
  return r;
}

// The keys whose written values differ; -0 and 0 differ too, as their texts do.
std::string differences(const SettingsRecord& a, const SettingsRecord& b) {
  std::string out;
  for (const SettingsKey& key : settings_keys()) {
    if (settings_value_text(a, key) == settings_value_text(b, key)) continue;
    out += (out.empty() ? "" : ", ") + key.key;
  }
  return out;
}

// The writer's layout: 27 lines, each a known key, " = " and a value free of CR and LF.
std::string layout_problem(const std::string& file) {
  std::size_t pos = 0;
  for (const SettingsKey& key : settings_keys()) {
    const std::string head = key.key + " = ";
    if (file.compare(pos, head.size(), head) != 0) return "line " + key.key + " is missing";
    const std::size_t end = file.find_first_of("\r\n", pos);
    if (end == std::string::npos || file.compare(end, 2, "\r\n") != 0) {
      return "line " + key.key + " does not end in CR LF";
    }
    pos = end + 2;
  }
  return pos == file.size() ? std::string() : "bytes after the last line";
}

}  // namespace

std::string round_trip_problem(std::string_view bytes, const std::string& dir) {
  std::vector<std::string> messages;
  platform::set_message_handler([&](const std::string& text) { messages.push_back(text); });
  set_app_dir(dir);
  const std::string path = platform::cp932_to_utf8(ini_path).value_or(ini_path);
  if (!write_whole(path, bytes)) return "could not write the input to " + path;

  Settings = SettingsRecord{};
  dimension_news_selected();
  load_settings();
  if (!messages.empty()) {
    // A file that holds nothing of ours is kept as it is: every save is refused and told.
    if (messages.size() != 1 ||
        messages[0].find(platform::jp(u8"このプログラムの設定が")) == std::string::npos) {
      platform::set_message_handler(nullptr);
      return "the load told the user: " + platform::cp932_to_utf8_shown(messages[0]);
    }
    const std::size_t told = messages.size();
    save_settings();
    platform::set_message_handler(nullptr);
    if (read_whole(path) != bytes) return "a file kept at the load was replaced";
    if (messages.size() != told + 1) return "the refused save was not told";
    return {};
  }
  if (const auto field = field_with_control_character()) {
    // A control character from the file would break a line: the save is refused and told,
    // and the file stays as it was.
    save_settings();
    platform::set_message_handler(nullptr);
    if (read_whole(path) != bytes) return "a refused save changed the file";
    if (messages.size() != 1 || messages[0].find(*field) == std::string::npos) {
      return "the refused save was not told once, naming the field";
    }
    return {};
  }
  const std::vector<SettingsLineNotTaken> not_taken = settings_lines_not_taken();
  save_settings();
  const SettingsRecord first = Settings;
  const std::string first_file = read_whole(path);

  Settings = unlike_any_file();
  load_settings();
  const SettingsRecord second = Settings;
  const std::vector<SettingsLineNotTaken> not_taken_again = settings_lines_not_taken();
  save_settings();
  const std::string second_file = read_whole(path);
  platform::set_message_handler(nullptr);

  if (!messages.empty()) {
    return "the program told the user: " +
           platform::cp932_to_utf8(messages.front()).value_or(messages.front());
  }
  if (!not_taken.empty()) {
    // Lines the load could not take stay as the file held them, in its form, while their
    // fields keep their stand-ins: read again, the same lines are not taken (in the order of
    // the file the save wrote, the table's).
    auto listed = [](const std::vector<SettingsLineNotTaken>& lines) {
      std::vector<std::string> each;
      for (const SettingsLineNotTaken& l : lines) each.push_back(l.key + " = " + l.value + "\n");
      std::sort(each.begin(), each.end());
      std::string out;
      for (const std::string& l : each) out += l;
      return out;
    };
    if (listed(not_taken_again) != listed(not_taken)) {
      return "lines not taken before the save: " +
             platform::cp932_to_utf8_shown(listed(not_taken)) +
             "; after it: " + platform::cp932_to_utf8_shown(listed(not_taken_again));
    }
    if (first_file != second_file) return "second save differs from the first";
    return {};
  }
  if (std::string p = layout_problem(first_file); !p.empty()) return "first save: " + p;
  // Bytes that the record holds as they came can be, once written, valid UTF-8 of a text CP932
  // holds (ﾐｱ, D0 B1, is б): such a file is read as UTF-8, as an editor's would be.
  if (platform::text_form(first_file) != platform::TextForm::cp932) return {};
  if (std::string d = differences(first, second); !d.empty()) return "second read differs: " + d;
  if (first_file != second_file) return "second save differs from the first";
  return {};
}

}  // namespace fuzz
