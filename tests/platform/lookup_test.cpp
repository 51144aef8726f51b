// File tests and the look-up in any letter case.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/lookup.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// The pick is tested on a plain list and a predicate instead of a real folder, because the order
// in which a file system lists names cannot be set from here.
TEST(Files, TheExactNameWinsWhereverTheFolderListsIt) {
  const std::string name = "TALVENKO.INI";
  std::vector<std::string> listed = {"talvenko.ini", "TALVENKO.INI", "Talvenko.Ini", "other"};
  // next_permutation stops after the last order in sorting sequence, so only a sorted start makes
  // the loop try all 24 orders of the four names.
  std::sort(listed.begin(), listed.end());
  const auto all_files = [](const std::string&) { return true; };
  do {
    EXPECT_EQ(platform::detail::pick_any_case(listed, name, all_files), name);
  } while (std::next_permutation(listed.begin(), listed.end()));
  // Without it, the first one listed that is a file; a folder of the name does not count.
  const auto not_exact = [&](const std::string& n) { return n != name; };
  EXPECT_EQ(platform::detail::pick_any_case({"Talvenko.Ini", "TALVENKO.INI", "talvenko.ini"}, name,
                                            not_exact),
            "Talvenko.Ini");
  // A name one character short is no match, and no match gives nullopt.
  EXPECT_EQ(platform::detail::pick_any_case({"other", "TALVENKO.IN"}, name, all_files),
            std::nullopt);
}

TEST(Files, ExistenceIsForRegularFilesAndAnyCaseOnRequest) {
  test::TempDir dir;
  // Empty on purpose: existence does not depend on content.
  test::write_file(dir.path() / "NiFTerm.ExE", "");
  fs::create_directory(dir.path() / "sub");
  EXPECT_TRUE(platform::file_exists(dir.dir() + "NiFTerm.ExE"));
  EXPECT_FALSE(platform::file_exists(dir.dir() + "sub"));
  EXPECT_TRUE(platform::file_exists_any_case(dir.dir(), "nifterm.exe"));
  EXPECT_FALSE(platform::file_exists_any_case(dir.dir(), "nifterm.ex"));
  // Matches the folder sub but for case, so only its being a folder rules it out.
  EXPECT_FALSE(platform::file_exists_any_case(dir.dir(), "SUB"));
}

}  // namespace
