#include "window/event_pump.h"

#include <chrono>

namespace ui {

// Counts from an arbitrary start, so only differences between readings mean anything.
long long steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace ui
