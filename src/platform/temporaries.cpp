// The atomic writer's temporaries: their names, which say the file each replaces, the sweep
// after a save, and the keeping of those that a crash stranded without their file.

#include "platform/temporaries.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/lookup.h"
#include "platform/message.h"
#include "platform/os.h"
#include "platform/text.h"

namespace platform::detail {

namespace {

constexpr std::string_view kTempPrefix = ".vsm-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTagSize = 16;

// A name too long to be carried whole is carried as this, which the sweep compares with the
// names the folder lists.
std::string hash_of(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  char text[18];
  std::snprintf(text, sizeof text, "#%016llx", static_cast<unsigned long long>(h));
  return text;
}

// The random tag of a temporary's name, ".vsm-PID-TAG...".
std::string_view tag_of(std::string_view name) {
  const auto dash = name.find('-', kTempPrefix.size());
  return dash == std::string_view::npos ? std::string_view() : name.substr(dash + 1, kTagSize);
}

// True when `target`'s name, or a name with its hash, stands in `dir`.
bool target_present(const std::string& dir, const std::string& target,
                    const std::vector<std::string>& listed) {
  if (target.empty()) return false;  // not known: it may be the one missing
  if (target.front() != '#') return os::name_exists(dir + target);
  for (const std::string& name : listed) {
    if (hash_of(name) == target) return true;
  }
  return false;
}

}  // namespace

std::string directory_of(const std::string& path) {
  // By characters: a second byte with the backslash's code is no separator.
  std::size_t length = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (is_lead_byte(c)) {
      ++i;
    } else if (c == kDirSeparator || c == '/' || (kDirSeparator == '\\' && c == ':' && i == 1)) {
      length = i + 1;
    }
  }
  return path.substr(0, length);
}

std::string temporary_for(const std::string& target, std::string_view tag) {
  const std::string dir = directory_of(target);
  const std::string head =
      dir + std::string(kTempPrefix) + std::to_string(os::process_id()) + "-" + std::string(tag);
  const std::string named = head + "-" + target.substr(dir.size()) + std::string(kTempSuffix);
  if (os::check_path(named) == 0) return named;
  return head + "-" + hash_of(target.substr(dir.size())) + std::string(kTempSuffix);
}

std::optional<std::string> target_of_temporary(std::string_view name) {
  if (name.size() <= kTempPrefix.size() + kTempSuffix.size() || !name.starts_with(kTempPrefix) ||
      !name.ends_with(kTempSuffix)) {
    return std::nullopt;
  }
  const std::string_view tag = tag_of(name);
  const std::size_t rest = static_cast<std::size_t>(tag.data() - name.data()) + tag.size();
  if (tag.size() != kTagSize || rest + kTempSuffix.size() > name.size()) return std::string();
  const std::string_view after = name.substr(rest, name.size() - rest - kTempSuffix.size());
  if (after.size() < 2 || after.front() != '-') return std::string();
  return std::string(after.substr(1));
}

void remove_stale_temporaries(const std::string& dir) {
  std::vector<std::string> listed;
  os::for_each_entry(dir, [&](const std::string& name) { listed.push_back(name); });
  for (const std::string& name : listed) {
    const auto target = target_of_temporary(name);
    // Whether one is still being written is the system's to say (its writer holds it), not its
    // process id's: ids are reused, and a later run may get the id of the one that died.
    if (target && target_present(dir, *target, listed)) os::remove_unless_held(dir + name);
  }
}

int keep_stranded(const std::string& target) {
  if (os::name_exists(target)) return 0;
  const std::string dir = directory_of(target);
  const std::string name = target.substr(dir.size());
  const std::string hashed = hash_of(name);
  std::vector<std::string> stranded;
  os::for_each_entry(dir, [&](const std::string& each) {
    const auto of = target_of_temporary(each);
    if (of && (*of == name || *of == hashed)) stranded.push_back(each);
  });
  for (const std::string& temp : stranded) {
    std::intptr_t hold = -1;
    if (os::take_hold(dir + temp, hold) != 0) continue;  // its writer is still at it
    std::string kept = dir + name + ".kept-" + std::string(tag_of(temp));
    if (os::check_path(kept) != 0) kept = dir + "vsm-kept-" + std::string(tag_of(temp));
    const int e = os::replace(hold, dir + temp, kept);
    os::release(hold);
    if (e != 0) return e;
    message_box(jp(u8"「") + target +
                jp(u8"」が見つかりません。\n前回の書き込みが途中で止まったときの内容を\n「") +
                kept + jp(u8"」として残しました。\n中身を確かめてから、必要なら名前を「") + name +
                jp(u8"」に戻して下さい。"));
  }
  return 0;
}

}  // namespace platform::detail
