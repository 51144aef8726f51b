#pragma once

// When a long load lets the pending window events run: once an interval has passed since they
// last ran, so that a line of the help file costs no pass through the event loop while nothing
// waits, and the window still paints and moves. Both faces keep one; the clock is a seam.
// And how much text goes into the box at a time: as much as its fill takes a slice of a frame
// for, found by timing the fills.

#include <cstddef>

namespace ui {

// Milliseconds of a steady clock.
long long steady_ms();
// The same clock to the microsecond, for timing steps shorter than a frame.
double steady_ms_exact();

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

// The size of the next slice of a long text. What a byte costs differs between the faces'
// boxes, machines and their load, so each slice's time is measured and the next one scaled to
// the budget: a frame at 60 Hz is 16.7 ms, and the events and painting after a slice take their
// part of it. A slice changes at most twofold at a time, so one stall of the machine does not
// shrink the rest of the load to crumbs.
class SliceSizer final {
 public:
  static constexpr double kFrameBudgetMs = 3;
  static constexpr std::size_t kFirstBytes = 32 * 1024;
  static constexpr std::size_t kLeastBytes = 4 * 1024;
  static constexpr std::size_t kMostBytes = 1024 * 1024;

  explicit SliceSizer(double budget_ms = kFrameBudgetMs) : budget_ms_(budget_ms) {}
  std::size_t bytes() const { return bytes_; }
  // A slice of `bytes` took `ms` from the end of the last events to its end in the box.
  void took(std::size_t bytes, double ms);

 private:
  double budget_ms_;
  std::size_t bytes_ = kFirstBytes;
};

}  // namespace ui
