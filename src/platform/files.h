#pragma once

// The files the program reads and writes: where the program lives, file tests and the look-up
// in any letter case, text files read whole in whatever form an editor saved them, atomic
// replacement, and the fault seam through which tests make the file calls fail. Paths are CP932
// and become the system's form inside.

#include <cstddef>
#include <cstdint>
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

// Directory of the running executable, without a trailing separator except for a root; nothing
// when CP932 cannot name it exactly, and `shown` then gets the name with "?" for what it lacks.
std::optional<std::string> executable_dir(std::string* shown = nullptr);

// True when a regular file exists at `path`.
bool file_exists(const std::string& path);

// True when `dir` holds a regular file whose name equals `name` without regard to ASCII case.
// On case-insensitive file systems this is the same as file_exists(dir + name).
bool file_exists_any_case(const std::string& dir, const std::string& name);

// The name of the regular file in `dir` whose name equals the plain ASCII `name` without regard
// to case: `name` itself when that file is there, else the first other such name the folder
// lists; nothing when there is none.
std::optional<std::string> name_in_any_case(const std::string& dir, const std::string& name);

// The largest text file that the program reads: ten times the largest help text it ships with
// room to spare, and far below what would strain the memory of the windows that show it.
inline constexpr std::size_t kTextFileLimit = std::size_t{32} << 20;

// How the bytes of a text file are read. A byte order mark names UTF-8 or UTF-16; without one,
// bytes that are valid UTF-8 and hold at least one multi-byte sequence are UTF-8, as editors
// save a file once Japanese is typed; everything else is CP932, the program's own form. CP932
// bytes can happen to be valid UTF-8 (ﾃｱ is C3 A1, á): a file whose UTF-8 reading CP932 cannot
// hold, but which is valid CP932 as it is, is taken as CP932.
enum class TextForm { cp932, utf8, utf16le, utf16be };
TextForm text_form(std::string_view bytes);

// A text file's lines in CP932, read whole when it is opened. Only a regular file is read (a
// pipe would wait for ever, a device never end), and at most `limit` bytes of it. A line ends
// at CR LF, LF or a lone CR; the line end is not part of the line. A CP932 file gives its bytes
// as they are; a UTF-8 or UTF-16 one gives each line converted as if typed (the JIS forms taken
// as CP932's own), and a line that CP932 cannot hold exactly is given with "?" for what it
// lacks, and marked as not exact.
class LineReader final {
 public:
  explicit LineReader(const std::string& path, std::size_t limit = kTextFileLimit);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool is_open() const { return error_ == 0; }
  // 0, or the system's code of a failed open or read; kErrors.too_large beyond the limit.
  int error() const { return error_; }
  TextForm form() const { return form_; }
  bool next(std::string& line, bool* exact = nullptr);

 private:
  bool next_unit_line(std::u16string& line);

  std::string bytes_;
  std::size_t pos_ = 0;
  int error_ = 0;
  TextForm form_ = TextForm::cp932;
};

// Replaces a file as a whole or not at all: the text goes to a temporary file in the same
// directory, which is flushed to disk and then renamed over the target. Until commit()
// succeeds the old file is untouched; a writer destroyed without commit removes its temporary.
// A target the user may not write is refused. A replaced file keeps its permissions; new files
// are readable and writable by the owner only.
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

  std::string target_;
  std::string temp_;
  std::string buffer_;
  std::intptr_t handle_ = -1;
  std::intptr_t hold_ = -1;  // keeps the temporary marked as being written, see os.h
  int error_ = 0;
  int sync_error_ = 0;
  bool committed_ = false;
};

// A seam through which tests make the file calls fail: the N-th call of a kind, or every one
// from it on, returns the given error instead of reaching the system. Unused, it costs one
// test of a flag per call.
namespace fault {
enum class Call { open_read, read, create, write, sync, close, rename, sync_dir };
struct Plan {
  Call call;
  int nth;  // counted from 1 since the plan was made
  int error;
  bool from_then_on = false;
  int times = 1;  // how many calls in a row fail, from the nth on (unless from_then_on)
  std::function<void()> on_failure = nullptr;  // runs as each planned failure is given
};
void inject(const Plan& plan);  // replaces any earlier plan and restarts the counts
void clear();
// Records every call, failed or not, into `calls` until clear(); nullptr stops recording.
void record(std::vector<Call>* calls);
}  // namespace fault

namespace detail {
// name_in_any_case's choice among the names a folder listed, in the order listed.
std::optional<std::string> pick_any_case(const std::vector<std::string>& listed,
                                         const std::string& name,
                                         const std::function<bool(const std::string&)>& is_file);
// 0, or the error that the fault seam gives this call.
int injected(fault::Call call);
}  // namespace detail

}  // namespace platform
