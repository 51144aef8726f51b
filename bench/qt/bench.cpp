// Start-up of the program against the same window written by hand in plain Qt (the fair floor)
// and against a bare Qt window program, and the help window loading a
// 10 MB help file against QPlainTextEdit::setPlainText of the same text. The fair floor is first
// held against the window table, kind by kind; when it makes other widgets than the table
// lists, its ratio is refused and the bench fails.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/lookup.h"
#include "platform/text.h"
#include "qt/convert.h"
#include "qt/help_window.h"
#include "settings/settings.h"
#include "window/tables.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

// Starts `program` with `args`; true when it ran and exited 0.
bool run_ok(const char* program, std::vector<std::string> args) {
  std::vector<char*> argv{const_cast<char*>(program)};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Why the plain floor is no fair one for the main window, or empty when it is.
std::string plain_floor_refusal() {
  const fs::path file =
      fs::temp_directory_path() / ("vsm-plain-counts-" + std::to_string(::getpid()) + ".txt");
  std::error_code ec;
  fs::remove(file, ec);
  std::string refusal;
  if (!run_ok(VSM_PLAIN_PROBE, {"--counts", file.string()})) {
    refusal = std::string("the floor failed to count its controls: ") + VSM_PLAIN_PROBE +
              " --counts " + file.string();
  } else {
    refusal = bench::floor_refusal(bench::read_counts(file.string()),
                                   bench::table_counts(ui::FRM_MAIN), file.string());
  }
  fs::remove(file, ec);
  return refusal;
}

void run_to_end(benchmark::State& state, const char* program) {
  for (auto _ : state) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(program), nullptr};
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start the probe");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the probe failed");
      return;
    }
  }
}

void BM_StartupToMainWindowShown(benchmark::State& state) { run_to_end(state, VSM_STARTUP_PROBE); }
void BM_StartupPlainQtWindow(benchmark::State& state) { run_to_end(state, VSM_PLAIN_PROBE); }
void BM_StartupBareQtWindow(benchmark::State& state) { run_to_end(state, VSM_BARE_PROBE); }

constexpr int kHelpLines = 200000;

// A help file of 200 000 lines and 10 MB, Japanese and ASCII mixed, in a directory of its own.
const fs::path& help_dir() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("vsm-ui-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    const std::string japanese = platform::jp(u8"読み込む新聞データの指定。スクリプト");
    std::ofstream out(d / kHelpFileName, std::ios::binary);
    for (int i = 0; i < kHelpLines; ++i) {
      std::string line = std::to_string(i) + " " + japanese + " help line ";
      line.resize(48, 'x');
      out << line << "\r\n";
    }
    return d;
  }();
  return dir;
}

// The longest time between two runs of a 1 ms timer while `work` runs.
template <class Work>
double longest_gap_ms(Work&& work) {
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longest = 0;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longest = std::max(longest, clock.elapsed() - last);
    last = clock.elapsed();
  });
  ticker.start();
  clock.start();
  work();
  longest = std::max(longest, clock.elapsed() - last);
  return static_cast<double>(longest);
}

// The longest time the help window went without handling events, over all its loads.
double help_longest_gap_ms = -1;
constexpr double kFrameMs = 16;  // one frame at 60 Hz, rounded down

void BM_HelpWindowLoad(benchmark::State& state) {
  set_app_dir(platform::utf8_to_cp932(help_dir().string()).value() + platform::kDirSeparator);
  double gap = 0;
  for (auto _ : state) {
    ui::qt::HelpWindow help;
    gap = std::max(gap, longest_gap_ms([&] { help.load(); }));
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(fs::file_size(help_dir() / kHelpFileName)));
  state.counters["longest_gap_ms"] = gap;
  help_longest_gap_ms = gap;
}

void BM_SetPlainTextSameText(benchmark::State& state) {
  std::ifstream in(help_dir() / kHelpFileName, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const QString text =
      ui::qt::from_cp932(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (auto _ : state) {
    QPlainTextEdit box;
    box.setPlainText(text);
  }
}

}  // namespace

BENCHMARK(BM_StartupToMainWindowShown)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();
BENCHMARK(BM_StartupPlainQtWindow)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_StartupBareQtWindow)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_HelpWindowLoad)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SetPlainTextSameText)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string plain_refusal = plain_floor_refusal();
  if (plain_refusal.empty()) {
    std::printf("qt_plain_probe makes what the window table lists: %s\n",
                bench::counts_text(bench::table_counts(ui::FRM_MAIN)).c_str());
  }
  const int status = bench::run_with_ratios(
      argc, argv,
      {{"BM_StartupToMainWindowShown/iterations:20/real_time",
        "BM_StartupPlainQtWindow/iterations:20/real_time", 1.1, [&] { return plain_refusal; }},
       {"BM_StartupToMainWindowShown/iterations:20/real_time",
        "BM_StartupBareQtWindow/iterations:20/real_time", 0},
       {"BM_HelpWindowLoad/iterations:5/real_time",
        "BM_SetPlainTextSameText/iterations:5/real_time", 1.0}});
  if (help_longest_gap_ms >= 0) {
    std::printf(
        "longest time without events in BM_HelpWindowLoad = %.0f ms (target at most %.0f): %s\n",
        help_longest_gap_ms, kFrameMs, help_longest_gap_ms <= kFrameMs ? "met" : "NOT met");
  }
  std::error_code ec;
  fs::remove_all(help_dir(), ec);
  return status;
}
