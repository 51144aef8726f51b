// The help window's load handler on a form that records what it is given: the file's lines,
// the pieces a long file goes in, the pending events let run between them, and what the box
// says when there is nothing to show.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/errors.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "settings/settings.h"
#include "test_support.h"
#include "window/event_pump.h"
#include "window/help.h"

namespace fs = std::filesystem;

namespace {

using test::sj;

std::string u8s(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Events fall due as the test says; each run is recorded between the pieces.
class RecordingHelp final : public ui::HelpForm {
 public:
  void clear_text() override { log.push_back("clear"); }
  void append_text(const std::string& cp932) override {
    pieces.push_back(cp932);
    log.push_back("piece");
  }
  // As a clock would: due once enough lines have gone by, until the events have run.
  bool events_due() const override { return due_after_lines > 0 && ++asked >= due_after_lines; }
  void run_events() override {
    log.push_back("events");
    asked = 0;
  }
  void text_done() override { log.push_back("done"); }
  void load_started() override { log.push_back("wait"); }
  void load_ended() override { log.push_back("waited"); }

  std::string text() const {
    std::string all;
    for (const std::string& p : pieces) all += p;
    return all;
  }
  int due_after_lines = 0;  // 0: never due
  mutable long asked = 0;
  std::vector<std::string> pieces;
  std::vector<std::string> log;
};

class HelpLoad : public ::testing::Test, public test::CoreFixture {
 protected:
  fs::path help_file() const { return home.path() / "TRESKALO.TXT"; }
  RecordingHelp form;
};

struct LinesCase {
  const char* name;
  std::string file;
  std::string text;  // what the box holds, CP932 with CR LF
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class HelpText : public HelpLoad, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(HelpText, EveryLineIsFollowedByALineBreak) {
  test::write_file(help_file(), GetParam().file);
  int lines = 0;
  EXPECT_EQ(ui::read_help_text(app_dir + kHelpFileName,
                               [&](std::string&) {
                                 ++lines;
                                 return true;
                               }),
            GetParam().text);
  EXPECT_EQ(lines, std::count(GetParam().text.begin(), GetParam().text.end(), '\n'));
  // What the caller takes between lines is not returned again.
  std::string taken;
  const std::string rest = ui::read_help_text(app_dir + kHelpFileName, [&](std::string& text) {
    if (lines-- % 2 == 0) taken += std::exchange(text, {});
    return true;
  });
  EXPECT_EQ(taken + rest, GetParam().text);
  ui::help_load(form);
  EXPECT_EQ(form.text(), GetParam().text);
  // The wait is shown before anything else and ends after everything.
  ASSERT_GE(form.log.size(), 4u);
  EXPECT_EQ(form.log[0], "wait");
  EXPECT_EQ(form.log[1], "clear");
  EXPECT_EQ(form.log[form.log.size() - 2], "done");
  EXPECT_EQ(form.log.back(), "waited");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpText,
    ::testing::Values(
        LinesCase{"CrLf", "a\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\n"},
        LinesCase{"NoFinalLineEnd", "a\r\nb", "a\r\nb\r\n"},
        LinesCase{"LfAndEmptyLines", "a\n\nb\n", "a\r\n\r\nb\r\n"}, LinesCase{"Empty", "", ""},
        LinesCase{"TwoByte", sj(u8"ソ表\r\n"), sj(u8"ソ表\r\n")},
        // As editors save it: every text as if typed, the JIS forms as CP932's,
        // what CP932 lacks as "?".
        LinesCase{"Utf8WithMark", "\xEF\xBB\xBF" + u8s(u8"ヘルプ\r\n〜\r\n"),
                  sj(u8"ヘルプ\r\n～\r\n")},
        LinesCase{"Utf8WithoutMark", u8s(u8"説明\nです\U0001F600"), sj(u8"説明\r\nです?\r\n")},
        LinesCase{"Utf16LittleEndian", test::utf16_bytes(u"\uFEFFヘルプ\r\n\r\nソ表", true),
                  sj(u8"ヘルプ\r\n\r\nソ表\r\n")},
        LinesCase{"Utf16BigEndian", test::utf16_bytes(u"\uFEFF説明\rです", false),
                  sj(u8"説明\r\nです\r\n")},
        // As DOS editors leave it: a Ctrl-Z at the end is the file's end, one within is text.
        LinesCase{"CtrlZAtTheEnd", "a\r\nb\r\n\x1A", "a\r\nb\r\n"},
        LinesCase{"CtrlZAfterTheLastLine", "a\r\nb\x1A\x1A", "a\r\nb\r\n"},
        LinesCase{"CtrlZWithin",
                  "a\x1A\r\nb\x1A"
                  "c",
                  "a\x1A\r\nb\x1A"
                  "c\r\n"},
        LinesCase{"CtrlZInUtf16", test::utf16_bytes(u"\uFEFFヘルプ\r\n\x1A", true),
                  sj(u8"ヘルプ\r\n")},
        // A NUL ends no line and shows as a blank: the Win32 box takes the text as a C string.
        LinesCase{"Nul", std::string("a\0b\r\n\0\r\nc", 9), "a b\r\n \r\nc\r\n"},
        LinesCase{"NulInUtf16", test::utf16_bytes(std::u16string(u"\uFEFFa\0b\r\nc", 7), false),
                  "a b\r\nc\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The load's clock, moved by the form's fills as a box's time would go.
double fake_clock_ms = 0;
double fake_clock() { return fake_clock_ms; }

TEST_F(HelpLoad, ALongFileGoesInSlicesSizedByTheirTimeEachFollowedByTheEvents) {
  std::string file;
  for (int i = 0; i < 40000; ++i) file += std::to_string(i) + sj(u8" 行のソ表\r\n");
  test::write_file(help_file(), file);
  // A box that takes 1 ms for every 16 KiB: the slices settle at the budget's worth.
  class TimedHelp final : public ui::HelpForm {
   public:
    void clear_text() override {}
    void append_text(const std::string& cp932) override {
      fake_clock_ms += static_cast<double>(cp932.size()) / (16 * 1024);
      pieces.push_back(cp932);
      log.push_back("piece");
    }
    bool events_due() const override { return false; }
    void run_events() override { log.push_back("events"); }
    void text_done() override {}
    std::vector<std::string> pieces;
    std::vector<std::string> log;
  } form;
  fake_clock_ms = 0;
  ui::help_load(form, fake_clock);
  std::string all;
  for (const std::string& p : form.pieces) all += p;
  EXPECT_EQ(all, file);
  ASSERT_GE(form.pieces.size(), 8u);
  const double settled = ui::SliceSizer::kFrameBudgetMs * 16 * 1024;
  for (std::size_t i = 4; i + 1 < form.pieces.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(form.pieces[i].size()), settled, settled * 0.1) << i;
  }
  // Every slice but the rest at the end is followed by a pass through the events.
  for (std::size_t i = 0; i + 1 < form.log.size(); ++i) {
    EXPECT_EQ(form.log[i], i % 2 == 0 ? "piece" : "events") << i;
  }
  EXPECT_EQ(std::count(form.log.begin(), form.log.end(), "events"),
            static_cast<long>(form.pieces.size()) - 1);

  // Events waiting every 1000 lines end a slice early: what was read goes in first.
  RecordingHelp waiting;
  waiting.due_after_lines = 1000;
  ui::help_load(waiting, fake_clock);
  EXPECT_EQ(waiting.text(), file);
  EXPECT_GE(std::count(waiting.log.begin(), waiting.log.end(), "events"), 30);
  for (std::size_t i = 1; i < waiting.log.size(); ++i) {
    if (waiting.log[i] == "events") {
      EXPECT_EQ(waiting.log[i - 1], "piece");
    }
  }
}

TEST(SliceSizer, ScalesTheNextSliceToTheBudgetAtMostTwofoldWithinItsBounds) {
  using S = ui::SliceSizer;
  const std::size_t first = S::kFirstBytes;
  const struct {
    const char* name;
    std::size_t start;  // the size before, reached by doubling from the first
    std::size_t bytes;  // of the slice timed
    double ms;
    std::size_t next;
  } cases[] = {
      {"on budget", first, first, S::kFrameBudgetMs, first},
      {"half the budget", first, first, S::kFrameBudgetMs / 2, 2 * first},
      {"a quarter: twice at most", first, first, S::kFrameBudgetMs / 4, 2 * first},
      {"too quick for the clock", first, first, 0, 2 * first},
      {"one and a half times", first, first, S::kFrameBudgetMs * 1.5,
       static_cast<std::size_t>(first / 1.5)},
      {"a stall: half at most", first, first, S::kFrameBudgetMs * 100, first / 2},
      {"a short last slice says nothing", first, first / 4, S::kFrameBudgetMs * 100, first},
      {"never above the most", S::kMostBytes, S::kMostBytes, S::kFrameBudgetMs / 4, S::kMostBytes},
  };
  for (const auto& c : cases) {
    S sizer;
    for (int i = 0; i < 16 && sizer.bytes() < c.start; ++i) sizer.took(sizer.bytes(), 0);
    ASSERT_EQ(sizer.bytes(), c.start) << c.name;
    sizer.took(c.bytes, c.ms);
    EXPECT_EQ(sizer.bytes(), c.next) << c.name;
  }
  S shrinking;
  for (int i = 0; i < 20; ++i) shrinking.took(shrinking.bytes(), S::kFrameBudgetMs * 100);
  EXPECT_EQ(shrinking.bytes(), S::kLeastBytes);
}

long long fake_now = 0;

TEST(EventPump, IsDueOnceItsIntervalHasPassedSinceTheEventsLastRan) {
  fake_now = 1000;
  ui::EventPump pump([] { return fake_now; });
  const struct {
    long long now;
    bool due;
    bool run;  // the events run afterwards
  } steps[] = {
      {1000, false, false}, {1009, false, false}, {1010, true, false},
      {1500, true, true},   {1505, false, false}, {1510, true, true},
  };
  for (const auto& s : steps) {
    fake_now = s.now;
    EXPECT_EQ(pump.due(), s.due) << s.now;
    if (s.run) pump.ran();
  }
}

TEST_F(HelpLoad, AMissingFileIsToldAsMissingAndAnUnreadableOneWithItsReason) {
  ui::help_load(form);
  const std::string path = app_dir + kHelpFileName;
  EXPECT_EQ(form.text(), sj(u8"ヘルプファイル「") + path + sj(u8"」が見つかりません。\r\n"));

  test::write_file(help_file(), "text\r\n");
  platform::fault::inject({platform::fault::Call::open_read, 1, platform::kErrors.access_denied});
  RecordingHelp refused;
  ui::help_load(refused);
  platform::fault::clear();
  const std::string text = refused.text();
  EXPECT_EQ(text.rfind(sj(u8"ヘルプファイル「") + path + sj(u8"」を読み込めませんでした。\r\n"), 0),
            0u)
      << platform::cp932_to_utf8_shown(text);
  EXPECT_NE(
      text.find(test::reason_words(&platform::ErrorCodes::access_denied, platform::Access::read)),
      std::string::npos)
      << platform::cp932_to_utf8_shown(text);
  EXPECT_TRUE(messages.empty());
}

TEST_F(HelpLoad, TheFileIsFoundInAnyCaseAndOnlyARegularOneOfAShowableSizeIsRead) {
  const std::string path = app_dir + kHelpFileName;
  const std::string cannot =
      sj(u8"ヘルプファイル「") + path + sj(u8"」を読み込めませんでした。\r\n");
  struct Case {
    const char* name;
    std::function<void()> make;  // puts something at the help file's name
    std::string starts;          // what the box shows first
    std::string holds;           // and then somewhere
  } const cases[] = {
      {"a name in lower case", [&] { test::write_file(home.path() / "treskalo.txt", "lower\r\n"); },
       "lower\r\n", ""},
      {"a folder", [&] { fs::create_directory(help_file()); }, cannot,
       test::reason_words(&platform::ErrorCodes::is_directory, platform::Access::read)},
      {"a file beyond the largest shown",
       [&] {
         std::ofstream out(help_file(), std::ios::binary);
         const std::string line(1023, 'x');
         for (std::size_t n = 0; n <= platform::kTextFileLimit / 1024; ++n) out << line << '\n';
       },
       sj(u8"ヘルプファイル「") + path + sj(u8"」は大きすぎるため表示できません。\r\n"), "32 MB"},
#ifndef _WIN32
      // Neither waits for a writer that never comes nor reads without end.
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(help_file().c_str(), 0600), 0); }, cannot,
       test::reason_words(&platform::ErrorCodes::not_regular)},
      {"a link to a device", [&] { fs::create_symlink("/dev/zero", help_file()); }, cannot,
       test::reason_words(&platform::ErrorCodes::not_regular)},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(help_file());
    fs::remove_all(home.path() / "treskalo.txt");
    c.make();
    RecordingHelp shown;
    ui::help_load(shown);
    const std::string text = shown.text();
    EXPECT_EQ(text.rfind(c.starts, 0), 0u) << platform::cp932_to_utf8_shown(text.substr(0, 300));
    EXPECT_NE(text.find(c.holds), std::string::npos) << platform::cp932_to_utf8_shown(text);
    EXPECT_EQ(shown.log.back(), "waited");
  }
}

TEST_F(HelpLoad, WithoutAProgramFolderNoFileOfTheCurrentDirectoryIsShown) {
  test::TempDir elsewhere;
  test::write_file(elsewhere.path() / "TRESKALO.TXT", "from the current directory\r\n");
  const fs::path cwd = fs::current_path();
  fs::current_path(elsewhere.path());
  app_dir.clear();
  ui::help_load(form);
  fs::current_path(cwd);
  EXPECT_EQ(form.text().find("current directory"), std::string::npos);
  EXPECT_NE(form.text().find(sj(u8"ヘルプファイルを開けません。")), std::string::npos)
      << platform::cp932_to_utf8_shown(form.text());
  EXPECT_EQ(form.log.back(), "waited");
}

}  // namespace
