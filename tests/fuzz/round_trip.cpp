#include "round_trip.h"

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/platform.h"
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

std::string differences(const SettingsRecord& a, const SettingsRecord& b) {
  std::string out;
  auto note = [&](bool same, const char* field) {
    if (!same) out += std::string(out.empty() ? "" : ", ") + field;
  };
  // Bit for bit, so that -0 and 0 count as different numbers.
  note(std::bit_cast<std::uint64_t>(a.use_mn150) == std::bit_cast<std::uint64_t>(b.use_mn150),
       "use_mn150");
  note(a.nifterm_dir == b.nifterm_dir, "nifterm_dir");
  for (std::size_t i = 1; i <= 18; ++i) {
    note(a.news_selected[i] == b.news_selected[i], "news_selected");
  }
  note(a.script_type == b.script_type, "script_type");
  note(a.read_mode == b.read_mode, "read_mode");
  note(a.read_count == b.read_count, "read_count");
  note(a.reset_unread == b.reset_unread, "reset_unread");
  note(a.nifty_id == b.nifty_id, "nifty_id");
  note(a.nifty_password == b.nifty_password, "nifty_password");
  note(a.script_name == b.script_name, "script_name");
  return out;
}

// The writer's layout: 27 lines, each a known key, " = " and a value free of CR and LF.
std::string layout_problem(const std::string& file) {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k{"MN150", "ZAURUS", "NIFTERM"};
    for (int i = 1; i <= 18; ++i) {
      k.push_back(std::string("NEWSDATA") + static_cast<char>('0' + i / 10) +
                  static_cast<char>('0' + i % 10));
    }
    for (const char* key : {"MAINICHI", "SCRIPTTYPE", "MIDOKU", "MIDOKUNUM", "MIDOKURC"}) {
      k.emplace_back(key);
    }
    k.emplace_back("SCRIPTNAME");
    return k;
  }();
  std::size_t pos = 0;
  for (const std::string& key : keys) {
    const std::string head = key + " = ";
    if (file.compare(pos, head.size(), head) != 0) return "line " + key + " is missing";
    const std::size_t end = file.find_first_of("\r\n", pos);
    if (end == std::string::npos || file.compare(end, 2, "\r\n") != 0) {
      return "line " + key + " does not end in CR LF";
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
  save_settings();
  const SettingsRecord first = Settings;
  const std::string first_file = read_whole(path);

  Settings = unlike_any_file();
  load_settings();
  const SettingsRecord second = Settings;
  save_settings();
  const std::string second_file = read_whole(path);
  platform::set_message_handler(nullptr);

  if (!messages.empty()) {
    return "the program told the user: " +
           platform::cp932_to_utf8(messages.front()).value_or(messages.front());
  }
  if (std::string p = layout_problem(first_file); !p.empty()) return "first save: " + p;
  if (std::string d = differences(first, second); !d.empty()) return "second read differs: " + d;
  if (first_file != second_file) return "second save differs from the first";
  return {};
}

}  // namespace fuzz
