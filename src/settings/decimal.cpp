#include "settings/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// A natural number in base 2^32, least significant limb first, without high zero limbs.
using Big = std::vector<std::uint32_t>;

void trim(Big& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

void multiply_add(Big& a, std::uint32_t factor, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (std::uint32_t& limb : a) {
    carry += std::uint64_t{limb} * factor;
    limb = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
  if (carry != 0) a.push_back(static_cast<std::uint32_t>(carry));
}

void multiply_power(Big& a, std::uint32_t base, std::int64_t power) {
  std::uint32_t step = 1;  // base^k for the largest k that fits, applied at once
  int k = 0;
  while (std::uint64_t{step} * base <= 0xFFFFFFFFu) {
    step *= base;
    ++k;
  }
  for (; power >= k; power -= k) multiply_add(a, step, 0);
  for (; power > 0; --power) multiply_add(a, base, 0);
}

std::size_t bit_length(const Big& a) {
  if (a.empty()) return 0;
  std::size_t bits = 32 * (a.size() - 1);
  for (std::uint32_t top = a.back(); top != 0; top >>= 1) ++bits;
  return bits;
}

Big shifted_left(const Big& a, std::size_t bits) {
  Big out(bits / 32, 0);
  const unsigned shift = bits % 32;
  std::uint32_t carry = 0;
  for (std::uint32_t limb : a) {
    out.push_back(shift == 0 ? limb : (limb << shift) | carry);
    carry = shift == 0 ? 0 : limb >> (32 - shift);
  }
  if (carry != 0) out.push_back(carry);
  return out;
}

void shift_right_once(Big& a) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = (a[i] >> 1) | (i + 1 < a.size() ? a[i + 1] << 31 : 0);
  }
  trim(a);
}

int compare(const Big& a, const Big& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

void subtract(Big& a, const Big& b) {  // a >= b
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::int64_t d = std::int64_t{a[i]} - borrow - (i < b.size() ? std::int64_t{b[i]} : 0);
    borrow = d < 0;
    a[i] = static_cast<std::uint32_t>(d + (borrow << 32));
  }
  trim(a);
}

std::uint32_t divide_small(Big& a, std::uint32_t divisor) {
  std::uint64_t rest = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    rest = (rest << 32) | a[i];
    a[i] = static_cast<std::uint32_t>(rest / divisor);
    rest %= divisor;
  }
  trim(a);
  return static_cast<std::uint32_t>(rest);
}

// Significant digits kept: more than the 767 that can decide a double's rounding, the rest
// standing for one nonzero digit after them.
constexpr std::size_t kept_digits = 800;

}  // namespace

double decimal_value(std::string_view digits, std::int64_t exponent) {
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.empty()) return 0.0;
  std::string kept(digits.substr(0, kept_digits));
  const std::size_t dropped = digits.size() - kept.size();
  // Saturated: far beyond the range, any exponent gives the same infinity or zero.
  constexpr std::int64_t far = 100000;
  exponent = std::clamp<std::int64_t>(exponent, -far, far) + static_cast<std::int64_t>(dropped);
  if (digits.find_first_not_of('0', kept.size()) != std::string_view::npos) {
    kept += '1';
    --exponent;
  }
  while (kept.back() == '0') {
    kept.pop_back();
    ++exponent;
  }
  // Below 10^-325 a number is under half the least subnormal; from 10^309 on, above the largest.
  const std::int64_t magnitude = exponent + static_cast<std::int64_t>(kept.size()) - 1;
  if (magnitude < -325) return 0.0;
  if (magnitude > 308) return HUGE_VAL;

  Big numerator, denominator{1};
  for (char c : kept) multiply_add(numerator, 10, static_cast<std::uint32_t>(c - '0'));
  if (exponent >= 0) {
    multiply_power(numerator, 10, exponent);
  } else {
    multiply_power(denominator, 10, -exponent);
  }
  // numerator / denominator / 2^scale lies in [2^54, 2^56): its whole part is long division's.
  const std::int64_t scale = static_cast<std::int64_t>(bit_length(numerator)) -
                             static_cast<std::int64_t>(bit_length(denominator)) - 55;
  Big rest = scale < 0 ? shifted_left(numerator, static_cast<std::size_t>(-scale)) : numerator;
  Big part =
      shifted_left(denominator, static_cast<std::size_t>(std::max<std::int64_t>(scale, 0)) + 55);
  std::uint64_t whole = 0;
  for (int bit = 55; bit >= 0; --bit, shift_right_once(part)) {
    if (compare(rest, part) >= 0) {
      subtract(rest, part);
      whole |= std::uint64_t{1} << bit;
    }
  }
  const bool inexact = !rest.empty();
  // Keep 53 significant bits, fewer where the result is subnormal, and round the others away.
  int top = 63;
  while ((whole >> top) == 0) --top;
  const std::int64_t lowest = std::max<std::int64_t>(scale + top - 52, -1074);
  const std::int64_t drop = lowest - scale;
  std::uint64_t kept_bits = 0;
  if (drop < 64) {
    kept_bits = whole >> drop;
    const std::uint64_t below = whole & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    if (below > half || (below == half && (inexact || (kept_bits & 1) != 0))) ++kept_bits;
  }
  return std::ldexp(static_cast<double>(kept_bits), static_cast<int>(lowest));
}

std::string exact_digits(double x, int& exponent) {
  int binary = 0;
  const double fraction = std::frexp(std::fabs(x), &binary);
  // |x| = mantissa × 2^binary with a 53-bit whole mantissa.
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  binary -= 53;
  Big value{static_cast<std::uint32_t>(mantissa), static_cast<std::uint32_t>(mantissa >> 32)};
  trim(value);
  int decimal = 0;  // |x| = value × 10^decimal
  if (binary >= 0) {
    value = shifted_left(value, static_cast<std::size_t>(binary));
  } else {
    // m / 2^k = m × 5^k / 10^k
    multiply_power(value, 5, -binary);
    decimal = binary;
  }
  std::string digits;
  while (!value.empty()) {
    std::uint32_t group = divide_small(value, 1000000000);
    for (int i = 0; i < 9; ++i, group /= 10) digits += static_cast<char>('0' + group % 10);
  }
  while (digits.back() == '0') digits.pop_back();
  std::reverse(digits.begin(), digits.end());
  const std::size_t end = digits.find_last_not_of('0') + 1;
  decimal += static_cast<int>(digits.size() - end);
  digits.resize(end);
  exponent = decimal + static_cast<int>(digits.size()) - 1;
  return digits;
}

std::string shortest_digits(double x, int& exponent) {
  int exact_exponent = 0;
  const std::string exact = exact_digits(x, exact_exponent);
  const double target = std::fabs(x);
  for (std::size_t count = 1;; ++count) {
    std::string digits = exact.substr(0, count);
    exponent = exact_exponent;
    if (count < exact.size()) {
      // Half to even on an exact tie, as printf rounds.
      const char next = exact[count];
      const bool tie = next == '5' && count + 1 == exact.size();
      if (next > '5' || (next == '5' && !tie) || (tie && (digits.back() - '0') % 2 == 1)) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
          digits.insert(digits.begin(), '1');
          digits.pop_back();
          ++exponent;
        } else {
          ++digits[i - 1];
        }
      }
    }
    if (count >= exact.size() ||
        decimal_value(digits, exponent - static_cast<std::int64_t>(digits.size()) + 1) == target) {
      while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
      return digits;
    }
  }
}
