#pragma once

// Exact conversions between decimal digits and doubles, independent of the locale. The C++
// library's own (from_chars, to_chars, printf's %e) bring tens of kilobytes of tables and
// code into the Windows program; these are plain long arithmetic, quick enough for the numbers
// of a settings file.

#include <cstdint>
#include <string>
#include <string_view>

// The double nearest to digits × 10^exponent (`digits` only '0' to '9', maybe empty), a tie
// going to the even neighbour: an infinity when it is too large, a zero when too small.
double decimal_value(std::string_view digits, std::int64_t exponent);

// Every significant digit of |x| (finite, not zero), the first not '0', with the exponent of
// the first: |x| = d.ddd × 10^exponent.
std::string exact_digits(double x, int& exponent);

// x (finite, not zero) rounded to the fewest significant digits that read back as x, without
// trailing zeros, and the exponent of the first.
std::string shortest_digits(double x, int& exponent);
