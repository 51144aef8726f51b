#pragma once

// The help load for a face whose box takes its text in a form of its own that costs a good part
// of the fill to make: the file is read, and each piece made into that form, on a thread of its
// own, while the window puts the pieces already made into the box, so that the two overlap.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "settings/settings.h"
#include "window/event_pump.h"
#include "window/face.h"
#include "window/help.h"

namespace ui {

// Reads `path` as read_help_text does, on a thread of its own, in pieces of about kPieceBytes,
// each handed to `prepare` there; the pieces are taken in order. Ending it before the last
// piece stops the reading and waits for its thread.
template <class Piece>
class HelpReader final {
 public:
  // Small beside a slice, so that a slice ends near its size; large beside the cost of a fill.
  static constexpr std::size_t kPieceBytes = 16 * 1024;
  using Prepare = Piece (*)(const std::string& cp932);

  HelpReader(std::string path, Prepare prepare)
      : thread_([this, path = std::move(path), prepare] { read(path, prepare); }) {}
  HelpReader(const HelpReader&) = delete;
  HelpReader& operator=(const HelpReader&) = delete;
  ~HelpReader() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    thread_.join();
  }

  // Waits at most `wait_ms` for the next piece; false when none came in time (or none is left:
  // then done()). `bytes` is how much of the file's text it holds.
  bool next(Piece& piece, std::size_t& bytes, double wait_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto ready = [this] { return !pieces_.empty() || read_all_; };
    if (!ready()) cv_.wait_for(lock, std::chrono::duration<double, std::milli>(wait_ms), ready);
    if (pieces_.empty()) return false;
    piece = std::move(pieces_.front().first);
    bytes = pieces_.front().second;
    pieces_.pop_front();
    return true;
  }
  bool done() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return read_all_ && pieces_.empty();
  }

 private:
  void read(const std::string& path, Prepare prepare) {
    const auto hand_on = [&](std::string& text) {
      if (text.empty()) return true;
      Piece piece = prepare(text);
      const std::lock_guard<std::mutex> lock(mutex_);
      pieces_.emplace_back(std::move(piece), text.size());
      text.clear();
      cv_.notify_one();
      return !stop_;
    };
    std::string rest = read_help_text(
        path, [&](std::string& text) { return text.size() < kPieceBytes || hand_on(text); });
    hand_on(rest);
    const std::lock_guard<std::mutex> lock(mutex_);
    read_all_ = true;
    cv_.notify_one();
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::pair<Piece, std::size_t>> pieces_;
  bool read_all_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

// help_load, with the file read and each piece made ready by `prepare` on a thread of its own
// (it must touch nothing of the window); `append` puts a piece into the box, in order.
template <class Piece, class Append>
void help_load_ahead(HelpForm& form, Piece (*prepare)(const std::string& cp932), Append append,
                     double (*clock)() = steady_ms_exact) {
  // Without a program folder there is no file, only a message, which goes the usual way.
  if (app_dir.empty()) return help_load(form, clock);
  // While the reader has nothing ready, the box waits this long at a time for it between passes
  // through the events.
  constexpr double kWaitMs = 1;
  form.load_started();
  form.clear_text();
  SliceSizer slices(form.slice_budget_ms());
  HelpReader<Piece> reader(help_file_path(), prepare);
  double since = clock();  // the last events ended
  std::size_t slice = 0;   // bytes put in since
  Piece piece{};
  std::size_t bytes = 0;
  for (;;) {
    const bool got = reader.next(piece, bytes, kWaitMs);
    if (got) {
      append(piece);
      slice += bytes;
      if (slice < slices.bytes() && !form.events_due()) continue;
      slices.took(slice, clock() - since);
    } else if (reader.done()) {
      break;
    }
    // While the reader has nothing ready, the wait is the events'.
    slice = 0;
    form.run_events();
    since = clock();
  }
  form.text_done();
  form.load_ended();
}

}  // namespace ui
