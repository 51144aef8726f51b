#pragma once

// When a long load lets the pending window events run: once an interval has passed since they
// last ran, so that a line of the help file costs no pass through the event loop while nothing
// waits, and the window still paints and moves. Both faces keep one; the clock is a seam.

namespace ui {

// Milliseconds of a steady clock.
long long steady_ms();

class EventPump final {
 public:
  using Clock = long long (*)();
  static constexpr long long kIntervalMs = 10;

  explicit EventPump(Clock now = steady_ms) : now_(now), next_(now() + kIntervalMs) {}
  bool due() const { return now_() >= next_; }
  void ran() { next_ = now_() + kIntervalMs; }  // the events have just run

 private:
  Clock now_;
  long long next_;
};

}  // namespace ui
