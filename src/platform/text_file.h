#pragma once

// Text files read whole, in whatever form an editor saved them, as CP932 lines.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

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

}  // namespace platform
