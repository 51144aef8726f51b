// The atomic writer's files beside its target: the names of its temporaries and backups, which
// say the file each stands for, the sweep after a save, the in-place write of a file with more
// than one name, and what a run does with what a crash left.

#include "platform/temporaries.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/fault.h"

#include "platform/errors.h"
#include "platform/lookup.h"
#include "platform/message.h"
#include "platform/os.h"
#include "platform/text.h"

namespace platform::detail {

namespace {

constexpr std::string_view kTempPrefix = ".vsm-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::string_view kBackupSuffix = ".bak";
constexpr std::size_t kTagSize = 16;
constexpr std::size_t kCopyBuffer = 1u << 20;

// A name too long to be carried whole is carried as this, which the sweep compares with the
// names the folder lists.
std::string hash_of(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  // Appended rather than "#" + text, which GCC 12 at -O2 takes for an overlapping copy
  // (-Wrestrict).
  std::string text = "#";
  text += hex_text(h, 16);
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

// The names in `target`'s folder that `suffix` and the name say are of `target`.
std::vector<std::string> files_of(const std::string& target, std::string_view suffix) {
  const std::string dir = directory_of(target);
  const std::string name = target.substr(dir.size());
  const std::string hashed = hash_of(name);
  std::vector<std::string> found;
  os::for_each_entry(dir, [&](const std::string& each) {
    const auto of = target_of_temporary(each, suffix);
    if (of && (*of == name || *of == hashed)) found.push_back(each);
  });
  return found;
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

std::string temporary_for(const std::string& target, std::string_view tag,
                          std::string_view suffix) {
  const std::string dir = directory_of(target);
  const std::string head =
      dir + std::string(kTempPrefix) + std::to_string(os::process_id()) + "-" + std::string(tag);
  const std::string named = head + "-" + target.substr(dir.size()) + std::string(suffix);
  if (os::check_path(named) == 0) return named;
  return head + "-" + hash_of(target.substr(dir.size())) + std::string(suffix);
}

std::optional<std::string> target_of_temporary(std::string_view name, std::string_view suffix) {
  if (name.size() <= kTempPrefix.size() + suffix.size() || !name.starts_with(kTempPrefix) ||
      !name.ends_with(suffix)) {
    return std::nullopt;
  }
  const std::string_view tag = tag_of(name);
  const std::size_t rest = static_cast<std::size_t>(tag.data() - name.data()) + tag.size();
  if (tag.size() != kTagSize || rest + suffix.size() > name.size()) return std::string();
  const std::string_view after = name.substr(rest, name.size() - rest - suffix.size());
  if (after.size() < 2 || after.front() != '-') return std::string();
  return std::string(after.substr(1));
}

void remove_stale_temporaries(const std::string& dir) {
  std::vector<std::string> listed;
  os::for_each_entry(dir, [&](const std::string& name) { listed.push_back(name); });
  for (const std::string& name : listed) {
    const auto target = target_of_temporary(name, kTempSuffix);
    // Whether one is still being written is the system's to say (its writer holds it), not its
    // process id's: ids are reused, and a later run may get the id of the one that died.
    if (target && target_present(dir, *target, listed)) os::remove_unless_held(dir + name);
  }
}

int keep_stranded(const std::string& target) {
  if (os::name_exists(target)) return 0;
  const std::string dir = directory_of(target);
  const std::string name = target.substr(dir.size());
  const std::vector<std::string> stranded = files_of(target, kTempSuffix);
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

namespace {

// Copies what `from` holds into the open file `to`; 0, or why not. `size` gets its length.
int copy_bytes(const std::string& from, std::intptr_t to, std::uint64_t& size) {
  int e = 0;
  std::FILE* in = os::open_for_reading(from, e);
  if (in == nullptr) return e;
  std::vector<char> buffer(kCopyBuffer);
  size = 0;
  while (e == 0) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
    if (got == 0) {
      if (std::ferror(in) != 0) e = kErrors.io;
      break;
    }
    for (std::string_view rest(buffer.data(), got); !rest.empty() && e == 0;) {
      std::size_t written = 0;
      e = attempt(fault::Call::write, [&] { return os::write_some(to, rest, written); });
      if (e == 0 && written == 0) e = kErrors.disk_full;
      rest.remove_prefix(written);
    }
    size += got;
  }
  std::fclose(in);
  return e;
}

}  // namespace

int write_in_place(const std::string& from, const std::string& to) {
  std::intptr_t out = -1;
  int e = os::open_in_place(to, out);
  if (e != 0) return e;
  std::uint64_t size = 0;
  e = copy_bytes(from, out, size);
  if (e == 0) e = os::truncate(out, size);
  if (e == 0) e = attempt(fault::Call::sync, [&] { return os::sync(out); });
  const int closed = os::close(out);
  return e != 0 ? e : closed;
}

int make_backup(const std::string& target, std::string& backup, std::intptr_t& hold) {
  std::string tag = hex_text(os::random_bits(), 8);
  tag += hex_text(os::random_bits(), 8);
  // Made as a temporary of the target, so that a copy cut short is swept as any other; only
  // once whole and on disk does it take the backup's name.
  const std::string copy = temporary_for(target, tag, kTempSuffix);
  std::intptr_t handle = -1;
  int e = attempt(fault::Call::create, [&] { return os::create_exclusive(copy, handle, hold); });
  if (e != 0) return e;
  std::uint64_t size = 0;
  e = copy_bytes(target, handle, size);
  if (e == 0) e = attempt(fault::Call::sync, [&] { return os::sync(handle); });
  const int closed = os::close(handle);
  if (e == 0) e = attempt(fault::Call::close, [&] { return closed; });
  const std::string named = temporary_for(target, tag, kBackupSuffix);
  if (e == 0) e = attempt(fault::Call::rename, [&] { return os::replace(hold, copy, named); });
  if (e == 0) {
    e = attempt(fault::Call::sync_dir,
                [&] { return os::sync_directory(hold, directory_of(target)); });
    if (e != 0) os::remove_file(named);
  }
  if (e != 0) {
    os::release(std::exchange(hold, -1));
    os::remove_file(copy);
    return e;
  }
  backup = named;
  return 0;
}

void restore_backups(const std::string& target) {
  const std::string dir = directory_of(target);
  for (const std::string& name : files_of(target, kBackupSuffix)) {
    std::intptr_t hold = -1;
    if (os::take_hold(dir + name, hold) != 0) continue;  // its writer is still at it
    // A target whose name went too gets the backup's as a whole. Removed before it is let go, so
    // that no other run puts it back over a newer write in between.
    const bool in_place = os::name_exists(target);
    const int e =
        in_place ? write_in_place(dir + name, target) : os::replace(hold, dir + name, target);
    if (e == 0 && in_place) {
      os::remove_held(hold, dir + name);
    } else {
      os::release(hold);
    }
    if (e == 0) {
      message_box(
          jp(u8"「") + target +
          jp(u8"」への前回の書き込みが途中で止まったため、\n書き込む前の内容に戻しました。"));
    } else {
      message_box(jp(u8"「") + target +
                  jp(u8"」への前回の書き込みが途中で止まりました。\n書き込む前の内容は「") + dir +
                  name + jp(u8"」に残っています。"));
    }
  }
}

}  // namespace platform::detail
