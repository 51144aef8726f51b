// The atomic writer's steps, the same on every system, over the primitives each system
// supplies (os.h; posix/atomic_file.cpp, win32/atomic_file.cpp).

#include <cstdio>
#include <random>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/fault.h"
#include "platform/lookup.h"
#include "platform/os.h"
#include "platform/text.h"

namespace platform {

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
