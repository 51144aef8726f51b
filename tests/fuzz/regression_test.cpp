// The settings round trip over the fuzzer's seeds, the inputs that once broke it (kept in the
// corpus as crash-*), and inputs too large to keep in the repository.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "round_trip.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(SettingsRoundTrip, EveryCorpusFileIsAFixedPoint) {
  // Collected and sorted first, since a directory is iterated in no specified order.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(VSM_SOURCE_DIR) / "tests/fuzz/corpus")) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  // Without this an empty corpus would pass, the loop below having nothing to check.
  ASSERT_FALSE(files.empty()) << "the seed corpus is missing";
  // One directory serves all the files: each round trip truncates the settings file before writing
  // its own input.
  test::TempDir home;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    // EXPECT, not ASSERT, so one broken file does not keep the later ones from being tried.
    EXPECT_EQ(fuzz::round_trip_problem(test::read_file(file), home.dir()), "");
  }
}

struct LargeInput {
  const char* name;
  std::string bytes;
};

class LargeSettingsFile : public ::testing::TestWithParam<LargeInput> {};

TEST_P(LargeSettingsFile, IsAFixedPoint) {
  test::TempDir home;
  EXPECT_EQ(fuzz::round_trip_problem(GetParam().bytes, home.dir()), "");
}

// Appends whole pieces until at least `bytes` are reached, so the result can run over: 1,048,576
// bytes of a 5-byte piece give 209,716 pieces, 1,048,580 bytes. `piece` must not be empty, or the
// loop never ends.
std::string repeated(std::string_view piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

constexpr std::size_t kMiB = 1 << 20;

// The last argument makes each `name` part of the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Generated, LargeSettingsFile,
    ::testing::Values(
        LargeInput{"directory_of_one_mebibyte",
                   "NIFTERM = " + repeated("d", kMiB) + "\r\nMIDOKUNUM = 3\r\n"},
        LargeInput{"ten_mebibyte_line_of_lead_bytes",
                   "SCRIPTNAME = " + repeated("\x81", 10 * kMiB)},
        LargeInput{"ten_mebibytes_without_line_end", repeated("MAINICHI = ab=", 10 * kMiB)},
        LargeInput{"mebibyte_of_lone_carriage_returns", repeated("\r", kMiB) + "MIDOKU = 0"},
        LargeInput{"mebibyte_of_nul", std::string(kMiB, '\0')},
        LargeInput{"password_of_one_mebibyte",
                   "ZAURUS = " + repeated("\x82\xa0\xdf~!", kMiB) + "\n"}),
    [](const ::testing::TestParamInfo<LargeInput>& info) { return std::string(info.param.name); });

}  // namespace
