#pragma once

// Files written whole or not at all, keeping what the replaced file had.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Replaces a file as a whole or not at all: the text goes to a temporary file in the same
// directory, which is flushed to disk and then renamed over the target. Until commit()
// succeeds the old file is untouched; a writer destroyed without commit removes its temporary.
// A target the user may not write is refused. A replaced file keeps its permissions; new files
// are readable and writable by the owner only. A link at the name is written through; a file
// with more than one name is written in place after a durable backup, so that every name sees
// the new bytes.
class AtomicFile final {
 public:
  explicit AtomicFile(const std::string& path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool ok() const { return error_ == 0; }
  int error() const { return error_; }  // as LineReader::error()

  void write(std::string_view bytes);
  void write_line(std::string_view line) {  // the line and CR LF
    write(line);
    write("\r\n");
  }
  // True when the target now holds the new bytes. The rename is durable only once its
  // directory is on disk: sync_error() tells when that last step failed after all.
  bool commit();
  int sync_error() const { return sync_error_; }

 private:
  void flush_buffer();
  void write_through(std::string_view bytes);
  void fail(int error_code);
  void release_hold();
  bool commit_in_place();

  std::string target_;
  std::string temp_;
  std::string buffer_;
  std::intptr_t handle_ = -1;
  std::intptr_t hold_ = -1;  // keeps the temporary marked as being written, see os.h
  int error_ = 0;
  int sync_error_ = 0;
  bool committed_ = false;
  bool in_place_ = false;  // the target has other names, which must see the new bytes
};

// Before `path` is read: what a write of it cut short by a crash left beside it is put back, or
// kept under a name of its own, and told.
void recover_cut_write(const std::string& path);

}  // namespace platform
