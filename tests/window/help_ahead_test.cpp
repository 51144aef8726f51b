// The help load with the file read ahead on a thread of its own: the text whole and in order,
// made ready off the window's thread, the events between the pieces, and a reader ended early
// that stops.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "settings/settings.h"
#include "test_support.h"
#include "window/face.h"
#include "window/help.h"
#include "window/help_ahead.h"

namespace fs = std::filesystem;

namespace {

using test::sj;

std::atomic<int> prepared{0};
std::atomic<bool> prepared_here{false};  // on the thread that runs the load
std::thread::id load_thread;

// As a face makes the box's form: the line ends as LF alone.
std::string lf_only(const std::string& cp932) {
  ++prepared;
  if (std::this_thread::get_id() == load_thread) prepared_here = true;
  std::string text = cp932;
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// Events due after every piece; each step of the load is logged.
class LoggingHelp final : public ui::HelpForm {
 public:
  void clear_text() override { log.push_back("clear"); }
  void append_text(const std::string& cp932) override { shown += lf_only(cp932); }
  bool events_due() const override { return true; }
  void run_events() override { log.push_back("events"); }
  void text_done() override { log.push_back("done"); }
  void load_started() override { log.push_back("wait"); }
  void load_ended() override { log.push_back("waited"); }
  std::string shown;
  std::vector<std::string> log;
};

class HelpAhead : public ::testing::Test, public test::CoreFixture {
 protected:
  HelpAhead() {
    prepared = 0;
    prepared_here = false;
    load_thread = std::this_thread::get_id();
  }
  fs::path help_file() const { return home.path() / "TRESKALO.TXT"; }
  static void load(LoggingHelp& form) {
    ui::help_load_ahead(form, lf_only, [&](const std::string& piece) {
      EXPECT_EQ(std::this_thread::get_id(), load_thread);
      form.shown += piece;
      form.log.push_back("piece");
    });
  }
};

TEST_F(HelpAhead, ALongFileArrivesWholeInOrderMadeReadyOffTheWindowsThread) {
  std::string file;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    file += std::to_string(i) + sj(u8" 行のソ表\r\n");
    expected += std::to_string(i) + sj(u8" 行のソ表\n");
  }
  ASSERT_GT(file.size(), 8 * ui::HelpReader<std::string>::kPieceBytes);
  test::write_file(help_file(), file);
  LoggingHelp form;
  load(form);
  EXPECT_EQ(form.shown, expected);
  EXPECT_FALSE(prepared_here);
  const long pieces = std::count(form.log.begin(), form.log.end(), "piece");
  EXPECT_GE(pieces, 8);
  EXPECT_EQ(pieces, prepared.load());
  // The wait first and last; the events, due throughout, follow every piece.
  ASSERT_GE(form.log.size(), 4u);
  EXPECT_EQ(form.log[0], "wait");
  EXPECT_EQ(form.log[1], "clear");
  EXPECT_EQ(form.log[form.log.size() - 2], "done");
  EXPECT_EQ(form.log.back(), "waited");
  for (std::size_t i = 2; i + 2 < form.log.size(); ++i) {
    if (form.log[i] == "piece") {
      EXPECT_EQ(form.log[i + 1], "events") << i;
    }
  }
}

TEST_F(HelpAhead, AShortEmptyOrMissingFileShowsAsTheOtherLoadShowsIt) {
  const struct {
    const char* name;
    const char* file;  // nullptr: none
  } cases[] = {{"short", "a\r\nb"}, {"empty", ""}, {"missing", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(help_file());
    if (c.file != nullptr) test::write_file(help_file(), c.file);
    LoggingHelp plain;
    ui::help_load(plain);
    LoggingHelp ahead;
    load(ahead);
    EXPECT_EQ(ahead.shown, plain.shown);
    EXPECT_EQ(ahead.log.back(), "waited");
  }
}

// A load that ends before the last piece leaves no thread reading on: the reader stops at the
// next piece and its end waits for it.
TEST_F(HelpAhead, AReaderEndedEarlyStopsReading) {
  const std::string line(99, 'x');
  std::string file;
  while (file.size() < 500 * ui::HelpReader<std::string>::kPieceBytes) file += line + "\r\n";
  test::write_file(help_file(), file);
  static std::atomic<bool> second_begun;
  static std::atomic<bool> let_go;
  second_begun = false;
  let_go = false;
  // The second piece is held until the reader is being ended.
  const auto held = [](const std::string& cp932) {
    if (++prepared == 2) {
      second_begun = true;
      while (!let_go) std::this_thread::yield();
    }
    return cp932;
  };
  auto reader = std::make_unique<ui::HelpReader<std::string>>(app_dir + kHelpFileName, +held);
  std::string piece;
  std::size_t bytes = 0;
  while (!reader->next(piece, bytes, 1)) {
  }
  EXPECT_EQ(piece, file.substr(0, piece.size()));
  while (!second_begun) std::this_thread::yield();
  std::thread ending([&] { reader.reset(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  let_go = true;
  ending.join();
  // Two, unless the ending thread was kept from running for as long as the rest takes.
  EXPECT_LT(prepared.load(), 100);
}

}  // namespace
