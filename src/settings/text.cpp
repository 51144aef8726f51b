#include "settings/text.h"

#include <algorithm>
#include <cmath>

#include "platform/text.h"
#include "settings/decimal.h"

std::string Str(std::int64_t x) {
  std::string text = x < 0 ? "" : " ";
  text += std::to_string(x);
  return text;
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (platform::is_lead_byte(c)) {
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return out;
}

double Val(std::string_view text) {
  // The number's digits with blanks dropped, read exactly, so the result does not depend on the
  // locale.
  std::string digits;
  std::int64_t exponent = 0;  // of the last digit taken
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  auto take_digits = [&](auto&& take) {
    std::size_t taken = 0;
    for (skip_blanks(); i < text.size() && text[i] >= '0' && text[i] <= '9'; skip_blanks()) {
      take(text[i++]);
      ++taken;
    }
    return taken;
  };
  const auto into_digits = [&](char c) { digits += c; };
  skip_blanks();
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::size_t count = take_digits(into_digits);
  if (i < text.size() && text[i] == '.') {
    ++i;
    const std::size_t fraction = take_digits(into_digits);
    exponent -= static_cast<std::int64_t>(fraction);
    count += fraction;
  }
  if (count == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    const std::size_t mark = i;
    ++i;
    skip_blanks();
    bool below = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) below = text[i++] == '-';
    std::int64_t power = 0;
    // Saturated well past the range of a double, where every larger power reads the same.
    const auto into_power = [&](char c) {
      power = std::min<std::int64_t>(power * 10 + (c - '0'), 1 << 30);
    };
    if (take_digits(into_power) == 0) {
      i = mark;
    } else {
      exponent += below ? -power : power;
    }
  }
  const double value = decimal_value(digits, exponent);
  return negative ? -value : value;
}

bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

std::optional<std::int16_t> ValInt16(std::string_view text) {
  const double rounded = std::nearbyint(Val(text));  // the default mode rounds half to even
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

std::string number_text(double x) {
  if (!std::isfinite(x)) return "0";
  if (x == 0) return std::signbit(x) ? "-0" : "0";
  // The fewest significant digits that read back as x, then the shorter of the fixed and the
  // scientific form, fixed on a tie.
  int exponent = 0;
  const std::string digits = shortest_digits(x, exponent);
  const bool negative = std::signbit(x);
  std::string scientific(negative ? "-" : "");
  scientific.append(digits, 0, 1);
  if (digits.size() > 1) scientific.append(".").append(digits, 1);
  const int magnitude = exponent < 0 ? -exponent : exponent;
  scientific.append(exponent < 0 ? "e-" : "e+");
  if (magnitude < 10) scientific.push_back('0');
  scientific.append(std::to_string(magnitude));
  std::string fixed(negative ? "-" : "");
  const std::size_t whole = exponent < 0 ? 0 : static_cast<std::size_t>(exponent) + 1;
  if (exponent < 0) {
    fixed.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
  } else if (digits.size() <= whole) {
    // A whole number: its exact digits, as near to the value as any of that length.
    int exact_exponent = 0;
    const std::string exact = exact_digits(x, exact_exponent);
    fixed.append(exact, 0, whole).append(whole - std::min(whole, exact.size()), '0');
  } else {
    fixed.append(digits, 0, whole).append(".").append(digits, whole);
  }
  return fixed.size() <= scientific.size() ? fixed : scientific;
}

std::size_t last_separator(std::string_view path, char separator) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (platform::is_lead_byte(static_cast<unsigned char>(path[i]))) {
      ++i;
    } else if (path[i] == separator) {
      found = i;
    }
  }
  return found;
}

std::string directory_part(std::string_view path, char separator) {
  const std::size_t cut = last_separator(path, separator);
  if (cut == std::string_view::npos) return {};
  return Trim(path.substr(0, cut + 1));
}

std::string folder_prefix(std::string_view dir, char separator) {
  std::string prefix(dir);
  if (prefix.empty()) return prefix;
  const bool windows = separator == '\\';
  const auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (windows && prefix.size() == 2 && prefix[1] == ':' && is_letter(prefix[0])) return prefix;
  const std::size_t end = prefix.size() - 1;
  if (last_separator(prefix, separator) == end) return prefix;
  if (windows && last_separator(prefix, '/') == end) return prefix;
  prefix += separator;
  return prefix;
}
