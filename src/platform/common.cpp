// The parts of the platform layer that are the same on every system.

#include <cstring>
#include <iostream>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/platform.h"

namespace platform {

const std::string& jp(const char8_t* utf8) {
  static std::mutex guard;
  static std::unordered_map<const void*, std::string> cache;
  std::lock_guard lock(guard);
  auto it = cache.find(utf8);
  if (it == cache.end()) {
    std::string_view text(reinterpret_cast<const char*>(utf8));
    auto converted = utf8_to_cp932(text);
    if (!converted) {
      // Only a converter that cannot be loaded gets here; keep nothing, so the next call
      // converts once it loads again.
      thread_local std::string unconverted;
      unconverted = text;
      return unconverted;
    }
    it = cache.emplace(utf8, std::move(*converted)).first;
  }
  return it->second;
}

bool LineReader::fill() {
  if (file_ == nullptr) return false;
  buf_.resize(64 * 1024);
  const std::size_t n = std::fread(buf_.data(), 1, buf_.size(), file_);
  if (n == 0 && std::ferror(file_)) error_ = detail::last_read_error();
  buf_.resize(n);
  pos_ = 0;
  return n > 0;
}

bool LineReader::next(std::string& line) {
  line.clear();
  if (file_ == nullptr || error_ != 0) return false;
  bool any = false;
  for (;;) {
    if (pos_ >= buf_.size() && !fill()) return any && error_ == 0;
    any = true;
    const char* start = buf_.data() + pos_;
    const std::size_t left = buf_.size() - pos_;
    const char* end = start;
    const char* stop = start + left;
    while (end != stop && *end != '\n' && *end != '\r') ++end;
    line.append(start, end);
    pos_ += static_cast<std::size_t>(end - start);
    if (end == stop) continue;
    ++pos_;
    if (*end == '\r') {
      // CR LF is one line end, even when the buffer ends between the two.
      if (pos_ >= buf_.size()) fill();
      if (pos_ < buf_.size() && buf_[pos_] == '\n') ++pos_;
    }
    return error_ == 0;
  }
}

namespace {
constexpr std::size_t kWriteBuffer = 1u << 20;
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

LineReader::~LineReader() {
  if (file_ != nullptr) std::fclose(file_);
}

namespace {

MessageHandler& message_handler() {
  static MessageHandler handler;
  return handler;
}

FocusHandler& focus_handler() {
  static FocusHandler handler;
  return handler;
}

}  // namespace

void set_message_handler(MessageHandler handler) { message_handler() = std::move(handler); }

void set_focus_nifterm_handler(FocusHandler handler) { focus_handler() = std::move(handler); }

void message_box(const std::string& cp932_text) {
  if (message_handler()) {
    message_handler()(cp932_text);
    return;
  }
  std::cerr << cp932_to_utf8(cp932_text).value_or(cp932_text) << '\n';
}

void focus_nifterm_button() {
  if (focus_handler()) focus_handler()();
}

}  // namespace platform
