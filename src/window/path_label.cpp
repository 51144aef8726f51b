#include "window/path_label.h"

#include <vector>

namespace ui {
namespace {

bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string elide_front(std::u16string_view text, int width, const TextWidth& measure) {
  if (measure(text) <= width) return std::u16string(text);
  // Where a tail may start: after any whole character, never between the halves of a pair.
  std::vector<std::size_t> starts;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (!is_low_surrogate(text[i])) starts.push_back(i);
  }
  auto shown = [&](std::size_t start) {
    std::u16string s(1, kEllipsis);
    s.append(text.substr(start));
    return s;
  };
  // A longer tail is never narrower, so the first start that fits is found by halving.
  std::size_t lo = 0, hi = starts.size();  // the answer lies in starts[lo, hi), or is none
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (measure(shown(starts[mid])) <= width) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo < starts.size() ? shown(starts[lo]) : std::u16string(1, kEllipsis);
}

}  // namespace ui
