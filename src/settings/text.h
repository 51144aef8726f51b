#pragma once

// Text helpers shared by the settings file, the script and the main window. Texts are CP932
// byte strings; a blank is the ASCII space.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Decimal text of x: one leading blank when x is not negative, "-" when it is.
std::string Str(std::int64_t x);

// The text without leading and trailing blanks.
std::string Trim(std::string_view text);

// ASCII letters to capitals; the bytes of two-byte characters are left alone.
std::string UpperCase(std::string_view text);

// The value of the decimal number the text begins with, blanks skipped; 0 when there is none.
double Val(std::string_view text);

// True when the text holds a byte below 0x20 or 0x7F: a line break or another control code.
// No byte of a two-byte CP932 character is one, so the test goes byte by byte.
bool has_control_character(std::string_view text);

// Val rounded to the nearest signed 16-bit integer, a half going to the even neighbour;
// nothing when the rounded value does not fit.
std::optional<std::int16_t> ValInt16(std::string_view text);

// Shortest decimal text that reads back as the same number ("0", "1.5", "-2", "1e+300").
std::string number_text(double x);

// Position of the last directory separator, counting whole characters: the second byte of a
// two-byte character is never a separator. npos when there is none.
std::size_t last_separator(std::string_view path, char separator);

// The path cut after its last separator, so a directory keeps its trailing separator and the
// file name goes; empty when there is no separator.
std::string directory_part(std::string_view path, char separator);

// `dir` as the start of the paths of the files in it: a final separator is added when it names
// a folder without one. Empty (the current directory) stays empty, and so does a Windows drive
// alone ("C:", the drive's current folder), which a separator would turn into its root. On
// Windows '/' counts as a separator too.
std::string folder_prefix(std::string_view dir, char separator);
