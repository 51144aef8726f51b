// The largest script the window can ask for, against the floor: the same bytes written to the
// same directory with one buffered write, fsync and rename.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_support.h"
#include "platform/message.h"
#include "platform/text.h"
#include "script/script.h"
#include "settings/settings.h"

namespace fs = std::filesystem;

namespace {

// The directory is made on the first call and the same path returned ever after. The process id in
// its name keeps two benches running at once apart.
fs::path work_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("vsm-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    std::ofstream(d / "nifterm.exe").flush();
    return d;
  }();
  return dir;
}

// Overwrites the global Settings whole, so both benchmarks generate from the same state whichever
// runs first. Slots 1 to 18 of news_selected are set; slot 0 keeps its default.
void largest_settings() {
  Settings = SettingsRecord{};
  Settings.nifterm_dir = work_dir().string() + "/";
  for (int i = 1; i <= 18; ++i) Settings.news_selected[static_cast<std::size_t>(i)] = 1;
  Settings.read_mode = 1;
  Settings.read_count = 32767;
  Settings.reset_unread = 1;
  Settings.nifty_id = "ABC12345";
  Settings.nifty_password = "password";
}

// A high-water mark that never falls, in KiB on Linux. A difference of two readings is therefore 0
// when the work between them stayed below an earlier peak.
long peak_rss_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_LargestScript(benchmark::State& state) {
  largest_settings();
  const long before = peak_rss_kib();
  for (auto _ : state) {
    if (!generate_script()) state.SkipWithError("generate_script failed");
  }
  const auto size = fs::file_size(work_dir() / "osterlin.lsc");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["script_MB"] = static_cast<double>(size) / 1e6;
  // Growth of the peak resident size while writing: stays near the write buffer's size.
  state.counters["peak_growth_MB"] = static_cast<double>(peak_rss_kib() - before) / 1024.0;
}

void BM_DurableWriteFloor(benchmark::State& state) {
  // The floor makes its own script, so it also works when a filter leaves the other benchmark out.
  // Generating and reading it back stay outside the timed loop.
  largest_settings();
  generate_script();
  std::ifstream in(work_dir() / "osterlin.lsc", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string tmp = (work_dir() / "floor.tmp").string();
  const std::string target = (work_dir() / "floor.lsc").string();
  for (auto _ : state) {
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::size_t done = 0;
    // write may take fewer bytes than asked, so each pass goes on from the count already written.
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    // Both names are in one directory, so the rename replaces the last round's target in one step.
    std::rename(tmp.c_str(), target.c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The script first, so its peak memory is measured before the floor loads the whole text.
BENCHMARK(BM_LargestScript)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_DurableWriteFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  platform::set_message_handler([](const std::string&) {});
  // The names must match what the library builds from the registration: MinTime(2.0) adds
  // "/min_time:2.000" and UseRealTime adds "/real_time". With any other spelling the pair counts
  // as not measured and the status is 1. A ratio above 1.2 is only printed as not met.
  const int status =
      bench::run_with_ratios(argc, argv,
                             {{"BM_LargestScript/min_time:2.000/real_time",
                               "BM_DurableWriteFloor/min_time:2.000/real_time", 1.2}});
  std::error_code ec;
  fs::remove_all(work_dir(), ec);
  return status;
}
