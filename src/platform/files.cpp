// The file services that are the same on every system: the look-up in any letter case, the
// fault seam, text files read whole in the form an editor saved them, and the atomic writer's
// steps, over the primitives each system supplies (os.h; posix/files.cpp, win32/files.cpp).

#include <algorithm>
#include <random>
#include <utility>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/os.h"
#include "platform/text.h"

namespace platform {

std::optional<std::string> detail::pick_any_case(
    const std::vector<std::string>& listed, const std::string& name,
    const std::function<bool(const std::string&)>& is_file) {
  std::optional<std::string> found;
  for (const std::string& candidate : listed) {
    if (!ascii_iequal(candidate, name) || !is_file(candidate)) continue;
    if (candidate == name) return candidate;  // the exact name wins wherever it is listed
    if (!found) found = candidate;
  }
  return found;
}

std::optional<std::string> name_in_any_case(const std::string& dir, const std::string& name) {
  std::vector<std::string> listed;
  os::for_each_name(dir, [&](std::string_view each) {
    if (ascii_iequal(each, name)) listed.emplace_back(each);
  });
  return detail::pick_any_case(listed, name,
                               [&](const std::string& n) { return file_exists(dir + n); });
}

// --- The fault seam ---

namespace fault {
namespace {

struct State {
  bool active = false;  // the one flag an unused seam costs
  std::optional<Plan> plan;
  int count = 0;
  std::vector<Call>* calls = nullptr;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void inject(const Plan& plan) {
  state().plan = plan;
  state().count = 0;
  state().active = true;
}

void clear() { state() = State{}; }

void record(std::vector<Call>* calls) {
  state().calls = calls;
  state().active = state().plan.has_value() || calls != nullptr;
}

}  // namespace fault

int detail::injected(fault::Call call) {
  fault::State& s = fault::state();
  if (!s.active) return 0;
  if (s.calls != nullptr) s.calls->push_back(call);
  if (!s.plan || s.plan->call != call) return 0;
  ++s.count;
  const bool hit =
      s.count >= s.plan->nth && (s.plan->from_then_on || s.count < s.plan->nth + s.plan->times);
  if (hit && s.plan->on_failure) s.plan->on_failure();
  return hit ? s.plan->error : 0;
}

// --- Reading text files ---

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
  if (form_ == TextForm::utf16le || form_ == TextForm::utf16be) pos_ = 2;
}

bool LineReader::next_unit_line(std::u16string& line) {
  const bool little = form_ == TextForm::utf16le;
  auto unit = [&](std::size_t at) {
    const auto a = static_cast<unsigned char>(bytes_[at]);
    const auto b = static_cast<unsigned char>(bytes_[at + 1]);
    return static_cast<char16_t>(little ? a | (b << 8) : (a << 8) | b);
  };
  line.clear();
  // An odd last byte is half a character: it is dropped, as an editor would.
  const std::size_t end = bytes_.size() - bytes_.size() % 2;
  if (pos_ >= end) return false;
  while (pos_ < end) {
    const char16_t c = unit(pos_);
    pos_ += 2;
    if (c == u'\n') return true;
    if (c == u'\r') {
      if (pos_ < end && unit(pos_) == u'\n') pos_ += 2;
      return true;
    }
    line += c;
  }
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

// --- Atomic replacement ---

namespace {

constexpr std::size_t kWriteBuffer = 1u << 20;
constexpr std::string_view kTempPrefix = ".vsm-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr int kReplaceTries = 5;
constexpr int kReplacePauseMs = 10;

// The directory part of a CP932 path with its last separator, or empty for the current
// directory. The scan goes by characters: a second byte with the backslash's code is no
// separator.
std::string directory_of(const std::string& path) {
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

// A primitive call through the fault seam: what the seam gives, or what the system says.
template <class Op>
int attempt(fault::Call call, Op&& op) {
  const int injected = detail::injected(call);
  return injected != 0 ? injected : op();
}

// Removes the temporaries that killed runs of this program left in `dir`. Whether one is still
// being written is the system's to say (its writer holds it), not its process id's: ids are
// reused, and a later run may get the id of the one that died.
void remove_stale_temps(const std::string& dir) {
  os::for_each_name(dir, [&](std::string_view name) {
    if (name.size() > kTempPrefix.size() + kTempSuffix.size() && name.starts_with(kTempPrefix) &&
        name.ends_with(kTempSuffix)) {
      os::remove_unless_held(dir + std::string(name));
    }
  });
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : target_(path) {
  if (directory_of(target_).size() == target_.size()) {  // no file name after the folder
    fail(kErrors.is_directory);
    return;
  }
  // Refused before anything is written: a name the system cannot take, or a target that must
  // not be replaced, would otherwise be found out only at the rename.
  if (int e = os::check_path(target_); e != 0 || (e = os::refusal(target_)) != 0) {
    fail(e);
    return;
  }
  const std::string prefix =
      directory_of(target_) + std::string(kTempPrefix) + std::to_string(os::process_id()) + "-";
  std::random_device rd;
  for (int tries = 0; tries < 16; ++tries) {
    char tag[17];
    std::snprintf(tag, sizeof tag, "%08x%08x", rd(), rd());
    const std::string temp = prefix + tag + std::string(kTempSuffix);
    const int e =
        attempt(fault::Call::create, [&] { return os::create_exclusive(temp, handle_, hold_); });
    if (e == 0) {
      temp_ = temp;
      os::adopt_permissions(handle_, target_);
      buffer_.reserve(kWriteBuffer);
      return;
    }
    if (e != kErrors.exists) {
      fail(e);
      return;
    }
  }
  fail(kErrors.exists);
}

AtomicFile::~AtomicFile() {
  if (!committed_) fail(error_ != 0 ? error_ : kErrors.cancelled);
}

void AtomicFile::write(std::string_view bytes) {
  if (error_ != 0) return;
  if (bytes.size() >= kWriteBuffer / 4) {
    // Large pieces go straight to the file rather than through a copy in the buffer.
    flush_buffer();
    write_through(bytes);
    return;
  }
  buffer_.append(bytes);
  if (buffer_.size() >= kWriteBuffer) flush_buffer();
}

void AtomicFile::flush_buffer() {
  if (!buffer_.empty()) write_through(buffer_);
  buffer_.clear();
}

void AtomicFile::write_through(std::string_view bytes) {
  while (!bytes.empty() && error_ == 0) {
    std::size_t written = 0;
    int e = attempt(fault::Call::write, [&] { return os::write_some(handle_, bytes, written); });
    if (e == 0 && written == 0) e = kErrors.disk_full;
    if (e != 0) {
      fail(e);
      return;
    }
    bytes.remove_prefix(written);
  }
}

void AtomicFile::fail(int error_code) {
  if (error_ == 0) error_ = error_code;
  if (handle_ != -1) {
    os::close(handle_);
    handle_ = -1;
  }
  // Let go first: a held temporary shares no deletion and could not be deleted by name.
  release_hold();
  if (!temp_.empty()) {
    os::remove_file(temp_);
    temp_.clear();
  }
  buffer_.clear();
}

bool AtomicFile::commit() {
  if (error_ != 0 || committed_) return false;
  flush_buffer();
  if (error_ != 0) return false;
  int e = attempt(fault::Call::sync, [&] { return os::sync(handle_); });
  if (e != 0) {
    fail(e);
    return false;
  }
  // The handle is closed whatever the seam says, so that no failure leaks it.
  const std::intptr_t handle = std::exchange(handle_, -1);
  const int closed = os::close(handle);
  e = attempt(fault::Call::close, [&] { return closed; });
  if (e == 0) e = os::refusal(target_);
  // Another process may hold the target briefly (a virus scanner, an indexer, an editor's
  // preview): a few more tries, 10 + 20 + 30 + 40 ms apart, before the failure is told.
  for (int tries = 1; e == 0; ++tries) {
    e = attempt(fault::Call::rename, [&] { return os::replace(hold_, temp_, target_); });
    if (e == 0 || !os::is_transient(e) || tries == kReplaceTries) break;
    os::pause_ms(kReplacePauseMs * tries);
    e = 0;
  }
  // A target made read-only meanwhile answers as one in use would.
  if (e != 0 && os::is_transient(e)) {
    if (const int why = os::refusal(target_); why != 0) e = why;
  }
  if (e != 0) {
    fail(e);
    return false;
  }
  temp_.clear();
  committed_ = true;
  const std::string dir = directory_of(target_);
  sync_error_ = attempt(fault::Call::sync_dir, [&] { return os::sync_directory(hold_, dir); });
  release_hold();
  remove_stale_temps(dir);
  return true;
}

void AtomicFile::release_hold() {
  if (hold_ != -1) os::release(std::exchange(hold_, -1));
}

}  // namespace platform
