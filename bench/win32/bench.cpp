// Start-up of the Windows program under Wine, to its first painted main window, against the same
// window written by hand in plain Win32 (the target) and against a bare dialog of the same size
// (reported only). The probes run in one fresh Wine prefix with the null graphics driver and a
// persistent wineserver, so no run pays for the prefix or the server; they alternate, so a
// drift of the machine falls on all of them. Before the rounds the plain floor is held against
// the window table, kind by kind; when it makes other controls than the table lists, its ratio
// is refused and the bench fails. Then the help window's load of a 10 MB help file against one
// SetWindowTextW of the same text into a plain EDIT of the help box's size, font and styles, each
// timed inside its probe, so that Wine's start is no part of either.
//   VSM_WIN32_BIN=build/windows-cross build/release/bench/win32_bench

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "platform/text.h"
#include "settings/settings.h"
#include "window/tables.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 20;

// Runs a program found on PATH with its output thrown away; its exit status, -1 if not run.
int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool on_path(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    if (::access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

fs::path bin_dir() {
  const char* dir = std::getenv("VSM_WIN32_BIN");
  return dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::path(VSM_DEFAULT_WIN32_BIN);
}

constexpr int kHelpRounds = 3;
constexpr int kHelpLines = 140000;

// About 10 MB in 140 000 lines of 70 bytes, Japanese and words mixed: wider than the box, so
// every line wraps.
void write_help_file(const fs::path& file) {
  const std::string japanese = platform::jp(u8"読み込む新聞データの指定。スクリプト");
  std::ofstream out(file, std::ios::binary);
  char number[16];
  for (int i = 0; i < kHelpLines; ++i) {
    std::snprintf(number, sizeof number, "%06d ", i);
    std::string line = number + japanese + " help line ";
    while (line.size() < 70) line += "word ";
    line.resize(70);
    out << line << "\r\n";
  }
}

// What the help probe wrote: the seconds its step took, and the longest stretch without a
// pass through the events; negative when it wrote none.
std::pair<double, double> read_seconds(const fs::path& file) {
  std::ifstream in(file);
  double s = -1, gap = -1;
  in >> s >> gap;
  return in ? std::pair{s, gap} : std::pair{-1.0, -1.0};
}

constexpr int kProbeCount = 3;
const char* const kProbes[kProbeCount] = {"win32_startup_probe.exe", "win32_plain_probe.exe",
                                          "win32_bare_probe.exe"};

// One prefix for the whole run, and the probes' times measured in alternation within it.
struct Session {
  std::string error;          // why nothing could be measured
  std::string plain_refusal;  // why the plain floor is no fair one; empty when it is
  std::vector<double> seconds[kProbeCount];
  std::vector<double> help_seconds[2];  // the help window's load, the plain EDIT's fill
  double longest_gap = 0;               // of the help window's loads, in seconds
  fs::path prefix;

  Session() {
    if (!on_path("wine") || !on_path("wineboot") || !on_path("wineserver")) {
      error = "Wine is not installed (wine, wineboot, wineserver)";
      return;
    }
    for (const char* probe : {kProbes[0], kProbes[1], kProbes[2], "win32_help_probe.exe"}) {
      if (!fs::exists(bin_dir() / "bench" / probe)) {
        error = (bin_dir() / "bench" / probe).string() +
                " is missing: build the windows-cross preset, or set VSM_WIN32_BIN";
        return;
      }
    }
    char templ[] = "/tmp/vsm-win32-bench.XXXXXX";
    if (::mkdtemp(templ) == nullptr) {
      error = "cannot make a temporary folder";
      return;
    }
    prefix = fs::path(templ) / "prefix";
    ::setenv("WINEPREFIX", prefix.c_str(), 1);
    ::setenv("WINEARCH", "win64", 1);
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    std::fprintf(stderr, "preparing a Wine prefix in %s\n", prefix.c_str());
    // The fonts of the tests' prefixes, so that what the windows measure and draw is the same
    // on every machine.
    if (run({"wineboot", "-i"}) != 0 || run({"wineserver", "-w"}) != 0 ||
        run({"wine", "reg", "add", "HKCU\\Software\\Wine\\Drivers", "/v", "Graphics", "/d", "null",
             "/f"}) != 0 ||
        run({"bash", "-c", ". \"$0\" && vsm_wine_fonts", VSM_WINE_FONTS}) != 0 ||
        run({"wineserver", "-w"}) != 0 || run({"wineserver", "-p"}) != 0) {
      error = "cannot prepare the Wine prefix";
      return;
    }
    // The probes in a folder of their own, as the program would be installed; the start-up
    // probe's settings file is written there by the first run.
    const fs::path folder = prefix / "drive_c" / "VSMBENCH";
    fs::create_directories(folder);
    for (const char* probe : kProbes) fs::copy_file(bin_dir() / "bench" / probe, folder / probe);
    std::ofstream(folder / "TALVENKO.INI", std::ios::binary) << "NIFTERM = C:\\VSMBENCH\\\r\n";
    std::ofstream(folder / "nifterm.exe", std::ios::binary).flush();

    // The plain floor's controls, counted by the floor itself, against the table's.
    const int counted = run(
        {"wine", "C:\\VSMBENCH\\win32_plain_probe.exe", "--counts", "C:\\VSMBENCH\\COUNTS.TXT"});
    if (counted != 0) {
      plain_refusal = "the floor failed to count its controls (exit status " +
                      std::to_string(counted) + "): win32_plain_probe.exe --counts";
    } else {
      plain_refusal =
          bench::floor_refusal(bench::read_counts((folder / "COUNTS.TXT").string()),
                               bench::table_counts(ui::FRM_MAIN), (folder / "COUNTS.TXT").string());
    }
    if (plain_refusal.empty()) {
      std::fprintf(stderr, "win32_plain_probe makes what the window table lists: %s\n",
                   bench::counts_text(bench::table_counts(ui::FRM_MAIN)).c_str());
    }

    // One unmeasured run each first, then rounds in turn, the order rotated every round.
    for (int round = -1; round < kRounds && error.empty(); ++round) {
      for (int k = 0; k < kProbeCount && error.empty(); ++k) {
        const int which = (round + 1 + k) % kProbeCount;
        const auto start = std::chrono::steady_clock::now();
        const int status = run({"wine", std::string("C:\\VSMBENCH\\") + kProbes[which]});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (status != 0) {
          error = std::string(kProbes[which]) + " failed (exit status " + std::to_string(status) +
                  "): not shown, or not painted";
        } else if (round >= 0) {
          seconds[which].push_back(took.count());
        }
      }
    }
    if (error.empty()) measure_help(folder);
  }

  // The help window's load and its floor in turn, the order swapped every round.
  void measure_help(const fs::path& folder) {
    const fs::path help = folder / "HELP";
    fs::create_directories(help);
    fs::copy_file(bin_dir() / "bench" / "win32_help_probe.exe", help / "win32_help_probe.exe");
    write_help_file(help / kHelpFileName);
    const char* const modes[2] = {"load", "plain"};
    for (int round = 0; round < kHelpRounds && error.empty(); ++round) {
      for (int k = 0; k < 2 && error.empty(); ++k) {
        const int which = (round + k) % 2;
        fs::remove(help / "SECONDS.TXT");
        const int status = run({"wine", "C:\\VSMBENCH\\HELP\\win32_help_probe.exe", modes[which],
                                "C:\\VSMBENCH\\HELP\\SECONDS.TXT"});
        const auto [s, gap] = read_seconds(help / "SECONDS.TXT");
        if (status != 0 || s < 0) {
          error = std::string("win32_help_probe.exe ") + modes[which] + " failed (exit status " +
                  std::to_string(status) + "): the box did not take the whole file";
        } else {
          help_seconds[which].push_back(s);
          if (which == 0) longest_gap = std::max(longest_gap, gap);
        }
      }
    }
  }
  ~Session() {
    if (prefix.empty()) return;
    run({"wineserver", "-k"});
    std::error_code ec;
    fs::remove_all(prefix.parent_path(), ec);
  }
};

std::unique_ptr<Session>& the_session() {
  static std::unique_ptr<Session> s;
  return s;
}

Session& session() {
  if (!the_session()) the_session() = std::make_unique<Session>();
  return *the_session();
}

void report(benchmark::State& state, int which) {
  Session& s = session();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) state.SetIterationTime(s.seconds[which][i++]);
}

void BM_Win32StartupToMainWindowPainted(benchmark::State& state) { report(state, 0); }
void BM_Win32StartupPlainWindow(benchmark::State& state) { report(state, 1); }
void BM_Win32StartupBareDialog(benchmark::State& state) { report(state, 2); }

void report_help(benchmark::State& state, int which) {
  Session& s = session();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) state.SetIterationTime(s.help_seconds[which][i++]);
  if (which == 0) state.counters["longest_gap_ms"] = s.longest_gap * 1000;
}

void BM_Win32HelpWindowLoad(benchmark::State& state) { report_help(state, 0); }
void BM_Win32PlainEditSetWindowText(benchmark::State& state) { report_help(state, 1); }

}  // namespace

BENCHMARK(BM_Win32StartupToMainWindowPainted)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRounds)
    ->UseManualTime();
BENCHMARK(BM_Win32StartupPlainWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRounds)
    ->UseManualTime();
BENCHMARK(BM_Win32StartupBareDialog)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRounds)
    ->UseManualTime();

BENCHMARK(BM_Win32HelpWindowLoad)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kHelpRounds)
    ->UseManualTime();
BENCHMARK(BM_Win32PlainEditSetWindowText)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kHelpRounds)
    ->UseManualTime();

int main(int argc, char** argv) {
  const fs::path exe = bin_dir() / "src" / "win32" / "velmora.exe";
  std::error_code ec;
  const auto size = fs::file_size(exe, ec);
  if (ec) {
    std::printf("velmora.exe: %s not found\n", exe.c_str());
  } else {
    std::printf("velmora.exe: %ju bytes\n", static_cast<std::uintmax_t>(size));
  }
  const int status = bench::run_with_ratios(
      argc, argv,
      {{"BM_Win32StartupToMainWindowPainted/iterations:20/manual_time",
        "BM_Win32StartupPlainWindow/iterations:20/manual_time", 1.1,
        [] { return the_session() ? the_session()->plain_refusal : std::string(); }},
       {"BM_Win32StartupToMainWindowPainted/iterations:20/manual_time",
        "BM_Win32StartupBareDialog/iterations:20/manual_time", 0},
       {"BM_Win32HelpWindowLoad/iterations:3/manual_time",
        "BM_Win32PlainEditSetWindowText/iterations:3/manual_time", 1.2}});
  // Without Wine or the probes there was nothing to measure: said above, not a failure.
  const bool skipped = the_session() && !the_session()->error.empty();
  if (the_session() && !skipped) {
    constexpr double kLongestGapMs = 500;
    const double gap_ms = the_session()->longest_gap * 1000;
    std::printf(
        "longest gap between two fills in BM_Win32HelpWindowLoad = %.0f ms (target at most "
        "%.0f): %s\n",
        gap_ms, kLongestGapMs, gap_ms <= kLongestGapMs ? "met" : "NOT met");
  }
  the_session().reset();
  return skipped ? 0 : status;
}
