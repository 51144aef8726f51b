#pragma once

// Text files read whole, in whatever form an editor saved them, as CP932 lines.

#include <cstddef>
#include <optional>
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

// The byte order mark of a form; empty for CP932, which has none.
std::string_view form_mark(TextForm form);

// CP932 text in `form`, without a mark: as it is for CP932; in UTF-8 or UTF-16, nothing where
// the form cannot hold it exactly (bytes that are no CP932 character).
std::optional<std::string> cp932_in_form(std::string_view cp932, TextForm form);

// Bytes of a text in `form`, for the eye, in CP932: each character CP932 holds as itself, any
// other named by its code ("<U+00E9>"), and bytes that are no text of that form by their value
// ("<FF>"). The JIS forms are named too: they stand for CP932's characters only when typed.
std::string shown_with_codes(std::string_view bytes, TextForm form);

// A text file's lines in CP932, read whole when it is opened. Only a regular file is read (a
// pipe would wait for ever, a device never end), and at most `limit` bytes of it. A line ends
// at CR LF, LF or a lone CR; the line end is not part of the line. The Ctrl-Z (0x1A) bytes
// that end a file, DOS's mark of its end, are no part of it. A CP932 file gives its bytes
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
  // The last line that next() gave, as the file holds it: its bytes in form(), without the
  // line end. Valid while the reader lives.
  std::string_view raw() const { return raw_; }

 private:
  bool next_unit_line(std::u16string& line);

  std::string bytes_;
  std::string_view raw_;
  std::size_t pos_ = 0;
  int error_ = 0;
  TextForm form_ = TextForm::cp932;
};

}  // namespace platform
