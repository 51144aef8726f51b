#include "window/event_pump.h"

#include <algorithm>
#include <chrono>

namespace ui {

// Counts from an arbitrary start, so only differences between readings mean anything.
long long steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double steady_ms_exact() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void SliceSizer::took(std::size_t bytes, double ms) {
  // A slice cut short by the end of the text, or one too quick for the clock, says little.
  if (bytes < bytes_ / 2) return;
  const double b = static_cast<double>(bytes);
  const double scaled = ms > 0 ? b * budget_ms_ / ms : 2 * b;
  const double limited = std::clamp(scaled, b / 2, 2 * b);
  bytes_ = std::clamp(static_cast<std::size_t>(limited), kLeastBytes, kMostBytes);
}

}  // namespace ui
