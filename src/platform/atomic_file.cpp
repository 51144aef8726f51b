// The atomic writer's steps, the same on every system, over the primitives each system
// supplies (os.h; posix/atomic_file.cpp, win32/atomic_file.cpp).

#include <utility>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/fault.h"
#include "platform/message.h"
#include "platform/os.h"
#include "platform/temporaries.h"
#include "platform/text.h"

namespace platform {

using detail::attempt;
using detail::directory_of;

namespace {

constexpr std::size_t kWriteBuffer = 1u << 20;
constexpr int kReplaceTries = 5;
constexpr int kReplacePauseMs = 10;

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : target_(path) {
  if (directory_of(target_).size() == target_.size()) {  // no file name after the folder
    fail(kErrors.is_directory);
    return;
  }
  // A link at the name is written through, so that it stays a link: the file it leads to is
  // replaced, in that file's own folder.
  if (const int e = os::resolve_links(path, target_); e != 0) {
    fail(e);
    return;
  }
  // Refused before anything is written: a name the system cannot take, or a target that must
  // not be replaced, would otherwise be found out only at the rename.
  if (int e = os::check_path(target_); e != 0 || (e = os::refusal(target_)) != 0) {
    fail(e);
    return;
  }
  detail::restore_backups(target_);
  if (const int e = detail::keep_stranded(target_); e != 0) {
    fail(e);
    return;
  }
  in_place_ = os::link_count(target_) > 1;
  for (int tries = 0; tries < 16; ++tries) {
    std::string tag = hex_text(os::random_bits(), 8);
    tag += hex_text(os::random_bits(), 8);
    const std::string temp = detail::temporary_for(target_, tag);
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
  if (e == 0 && in_place_) return commit_in_place();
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
  detail::remove_stale_temporaries(dir);
  return true;
}

// A rename would give only this name the new bytes, the other names keeping the old file: they
// are written in place instead, as vim's backupcopy=auto does, after a durable copy of the old
// bytes. A cut write leaves that copy for the next run to put back (restore_backups).
bool AtomicFile::commit_in_place() {
  std::string backup;
  std::intptr_t backup_hold = -1;
  int e = detail::make_backup(target_, backup, backup_hold);
  if (e == 0) {
    e = detail::write_in_place(temp_, target_);
    if (e != 0 && detail::write_in_place(backup, target_) != 0) {
      // The old bytes are still whole in the backup, which stays, held by nobody, for the next
      // run to put back.
      os::release(std::exchange(backup_hold, -1));
      message_box(jp(u8"「") + target_ + jp(u8"」を元に戻せませんでした。\n書き込む前の内容は「") +
                  backup + jp(u8"」に残っています。"));
      backup.clear();
    }
  }
  // Removed before it is let go: once let go, another run would take it for one a crash left.
  if (!backup.empty()) os::remove_held(backup_hold, backup);
  if (e != 0) {
    fail(e);
    return false;
  }
  release_hold();  // the temporary has done its part
  os::remove_file(std::exchange(temp_, std::string()));
  committed_ = true;
  detail::remove_stale_temporaries(directory_of(target_));
  return true;
}

void recover_cut_write(const std::string& path) {
  std::string target;
  if (os::resolve_links(path, target) != 0) return;
  detail::restore_backups(target);
  (void)detail::keep_stranded(target);
}

void AtomicFile::release_hold() {
  if (hold_ != -1) os::release(std::exchange(hold_, -1));
}

}  // namespace platform
