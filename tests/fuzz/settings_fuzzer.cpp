// libFuzzer target: any bytes as the settings file must read, save and read again to the same
// record, and the saved file must be a fixed point.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/lookup.h"
#include "platform/text.h"
#include "round_trip.h"

namespace {

// One program directory for the whole run, on a memory file system when there is one, since
// every save is flushed to disk. Removed when the fuzzer exits normally.
const std::string& program_dir() {
  static const std::string dir = [] {
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    if (const char* tmp = std::getenv("VSM_FUZZ_TMPDIR")) base = tmp;
    std::string pattern = base + "/vsm-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    static const std::string made = pattern;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    return platform::utf8_to_cp932(pattern).value() + platform::kDirSeparator;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem =
      fuzz::round_trip_problem({reinterpret_cast<const char*>(data), size}, program_dir());
  if (!problem.empty()) {
    std::fprintf(stderr, "settings round trip: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
