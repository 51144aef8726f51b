#pragma once

// The few operating-system services the core needs. Every path and text here is a byte string
// in the Japanese Windows code page (CP932); conversion to the native form happens inside.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

#ifdef _WIN32
inline constexpr char kDirSeparator = '\\';
#else
inline constexpr char kDirSeparator = '/';
#endif

// True for the bytes that open a two-byte character in CP932.
constexpr bool is_lead_byte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Text conversion. Both return nothing when the input cannot be expressed in the other form.
std::optional<std::string> cp932_to_utf8(std::string_view cp932);
std::optional<std::string> utf8_to_cp932(std::string_view utf8);

// A CP932 literal from UTF-8 source text. The text must be convertible; the result is cached
// for the life of the program, so the reference stays valid.
const std::string& jp(const char8_t* utf8);

// The command-line arguments as UTF-8, the program's name first. On Windows they come from the
// wide command line: the narrow argv holds only what the ANSI code page can.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// Directory of the running executable, without a trailing separator except for a root.
std::string executable_dir();

// True when a regular file exists at `path`.
bool file_exists(const std::string& path);

// True when `dir` holds a regular file whose name equals `name` without regard to ASCII case.
// On case-insensitive file systems this is the same as file_exists(dir + name).
bool file_exists_any_case(const std::string& dir, const std::string& name);

// The reason of the last failed call, as a Japanese text with the system's own words.
std::string describe_error(int error_code);

// Sequential reading by lines. A line ends at CR LF, LF or a lone CR; the line end is not
// part of the line. Any bytes are accepted.
class LineReader final {
 public:
  explicit LineReader(const std::string& path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool is_open() const { return file_ != nullptr; }
  // 0, or the system's code of a failed open or read (errno; a Win32 error code on Windows).
  int error() const { return error_; }
  bool next(std::string& line);

 private:
  bool fill();

  std::FILE* file_ = nullptr;
  int error_ = 0;
  std::string buf_;
  std::size_t pos_ = 0;
};

// Replaces a file as a whole or not at all: the text goes to a temporary file in the same
// directory, which is flushed to disk and then renamed over the target. Until commit()
// succeeds the old file is untouched; a writer destroyed without commit removes its temporary.
// New files are readable and writable by the owner only.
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
  bool commit();

 private:
  void flush_buffer();
  void write_through(std::string_view bytes);
  void fail(int error_code);

  std::string target_;  // the system's form on POSIX, CP932 on Windows
  std::string temp_;
  std::string buffer_;
  std::intptr_t handle_ = -1;
  int error_ = 0;
  bool committed_ = false;
};

// The core's only ways to talk to the user. The user interface installs its own handlers;
// without one, messages go to standard error in UTF-8 and the focus request is ignored.
namespace detail {
// The system's code for a failed read of a std::FILE.
int last_read_error();
}  // namespace detail

using MessageHandler = std::function<void(const std::string& cp932_text)>;
using FocusHandler = std::function<void()>;
void set_message_handler(MessageHandler handler);
void set_focus_nifterm_handler(FocusHandler handler);
void message_box(const std::string& cp932_text);
void focus_nifterm_button();

}  // namespace platform
