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

// Equality without regard to the case of ASCII letters; other characters compare exactly.
template <class Char>
constexpr bool ascii_iequal(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  auto lower = [](Char c) { return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}
constexpr bool ascii_iequal(std::string_view a, std::string_view b) {
  return ascii_iequal<char>(a, b);
}

// Text conversion. Both return nothing when the input cannot be expressed in the other form.
std::optional<std::string> cp932_to_utf8(std::string_view cp932);
std::optional<std::string> utf8_to_cp932(std::string_view utf8);

// False while the conversion itself cannot be loaded (its module unreadable): then nothing
// converts, jp() included.
bool converter_works();

// For texts that are only shown: what the other form cannot hold becomes "?".
std::string cp932_to_utf8_shown(std::string_view cp932);
std::string utf8_to_cp932_shown(std::string_view utf8);

// CP932 and UTF-16, the form the windows of both systems hold their texts in. Exact on every
// system: nothing when a byte forms no CP932 character, or when a character has no CP932 code
// that gives it back unchanged.
std::optional<std::u16string> cp932_to_utf16(std::string_view cp932);
std::optional<std::string> utf16_to_cp932(std::u16string_view text);

// For texts that are only shown: bytes that form no CP932 character become U+FFFD, one for each
// character they stand for; what CP932 cannot hold becomes "?".
std::u16string cp932_to_utf16_shown(std::string_view cp932);
std::string utf16_to_cp932_shown(std::u16string_view text);

// Text written with JIS-based Unicode forms uses other codes for seven of CP932's characters
// (U+301C 〜 for CP932's U+FF5E ～, U+2016 ‖, U+2212 −, U+00A2 ¢, U+00A3 £, U+00AC ¬, U+2014 —).
// The code CP932's own character has for such a form; any other code as it is.
char16_t cp932_form(char16_t c);

// As utf8_to_cp932, with the JIS forms taken as CP932's characters: for text that a person
// wrote elsewhere, as a box takes it when typed.
std::optional<std::string> written_utf8_to_cp932(std::string_view utf8);

// A CP932 literal from UTF-8 source text. The text must be convertible; the result is cached
// for the life of the program, so the reference stays valid.
const std::string& jp(const char8_t* utf8);

// The command-line arguments as UTF-8, the program's name first. On Windows they come from the
// wide command line: the narrow argv holds only what the ANSI code page can.
std::vector<std::string> utf8_arguments(int argc, char** argv);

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

// The system's codes (errno values; Win32 error codes on Windows) that the program names.
struct ErrorCodes {
  int disk_full;
  int io;
  int access_denied;
  int not_found;       // a folder on the way is missing
  int missing_file;    // the folder is there, the file is not
  int bad_name;        // a path that is no CP932 text, or that the system refuses
  int is_directory;    // a folder stands at the file's name
  int read_only_file;  // the file itself is marked read-only
  int cancelled;
  int exists;
  int name_too_long;  // a file name longer than the system allows, or a path too long
  int other_file;     // a name that the system resolves to another file (a Windows short name)
  int in_use;         // another process holds the file
  int not_regular;    // a device, a pipe or a socket stands at the file's name
  int too_large;      // a file to read that is larger than the program takes
};
extern const ErrorCodes kErrors;

// Which way a failed call went: the same code means another thing for a read than for a write
// (on Windows, access denied on a write is as often a file in use).
enum class Access { read, write };

// The reason of a failed call, as a Japanese text with the system's own words in brackets
// where the system has words for it.
std::string describe_error(int error_code, Access access = Access::write);

// "<what>「<path>」<failed>" and, on the next line, the reason: the one form in which the
// program tells that a file could not be read or written. All texts are CP932.
std::string file_failure_text(std::string_view what, const std::string& path,
                              std::string_view failed, int error_code,
                              Access access = Access::write);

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
// The system's code for a failed read of a std::FILE.
int last_read_error();
// name_in_any_case's choice among the names a folder listed, in the order listed.
std::optional<std::string> pick_any_case(const std::vector<std::string>& listed,
                                         const std::string& name,
                                         const std::function<bool(const std::string&)>& is_file);
// 0, or the error that the fault seam gives this call.
int injected(fault::Call call);
}  // namespace detail

}  // namespace platform
