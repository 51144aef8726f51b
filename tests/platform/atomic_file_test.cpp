// Atomic replacement and the sweep of the temporaries that killed runs left.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/temporaries.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

TEST(AtomicFile, NothingChangesUntilCommit) {
  test::TempDir dir;
  const fs::path target = dir.path() / "t.txt";
  test::write_file(target, "old");
  {
    platform::AtomicFile out(dir.dir() + "t.txt");
    ASSERT_TRUE(out.ok());
    out.write_line("new");
    EXPECT_EQ(test::read_file(target), "old");
  }  // dropped without commit
  EXPECT_EQ(test::read_file(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  platform::AtomicFile out(dir.dir() + "t.txt");
  out.write_line("new");
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(test::read_file(target), "new\r\n");
}

TEST(AtomicFile, FailureToCreateIsReported) {
  platform::AtomicFile out("/nonexistent-dir-vsm/t.txt");
  EXPECT_FALSE(out.ok());
  out.write("x");
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(out.error(), platform::kErrors.not_found);
}

// A killed run's temporary goes once its target is there again; while the target's name is
// missing it may be the only copy of the file, and one that names no target may be it too.
TEST(AtomicFile, StaleTemporariesGoOnlyWhenTheirTargetIsThere) {
  test::TempDir dir;
  const std::string long_name = std::string(230, 'n') + ".txt";  // too long to be carried whole
  test::write_file(dir.path() / "there.txt", "there");
  test::write_file(dir.path() / long_name, "there");
  // pid 2^22+1 is above Linux's largest pid, so no process has it.
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {".vsm-4194305-0123456789abcdef-there.txt.tmp", true},
      {".vsm-4194305-0123456789abcdef-missing.txt.tmp", false},
      {".vsm-4194305-0123456789abcdef.tmp", false},  // an earlier version's: no target named
      {fs::path(platform::detail::temporary_for(dir.dir() + long_name, "1111111111111111"))
           .filename()
           .string(),
       true},
      {fs::path(platform::detail::temporary_for(dir.dir() + std::string(231, 'm') + ".txt",
                                                "2222222222222222"))
           .filename()
           .string(),
       false},
      {"unrelated.tmp", false},
  };
  for (const auto& c : cases) test::write_file(dir.path() / c.name, "half");
  platform::AtomicFile out(dir.dir() + "t.txt");
  out.write("x");
  ASSERT_TRUE(out.commit());
  for (const auto& c : cases) EXPECT_EQ(fs::exists(dir.path() / c.name), !c.removed) << c.name;
  EXPECT_EQ(cases[3].name.find('n'), std::string::npos) << "the long name is hashed";
}

// The writer's own hold, not a test's stand-in for it: another writer's sweep in the same
// folder, while this one is still writing, leaves its temporary alone. Under Wine a temporary
// that shared its deletion would pass too (a delete there is only pending, and the name stays
// until the last handle goes): windows_tests sees the sweep's delete refused.
TEST(AtomicFile, AnotherWritersSweepLeavesATemporaryBeingWritten) {
  test::TempDir dir;
  platform::AtomicFile first(dir.dir() + "first.txt");
  ASSERT_TRUE(first.ok());
  first.write(std::string(2u << 20, 'a'));  // past the buffer: bytes in the file already
  std::vector<fs::path> temporaries;
  for (const auto& entry : fs::directory_iterator(dir.path())) temporaries.push_back(entry.path());
  ASSERT_EQ(temporaries.size(), 1u);
  const std::string name = temporaries[0].filename().string();
  ASSERT_EQ(name.rfind(".vsm-", 0), 0u) << name;

  platform::AtomicFile second(dir.dir() + "second.txt");
  second.write_line("second");
  ASSERT_TRUE(second.commit());  // its sweep has run
  EXPECT_TRUE(fs::exists(temporaries[0]));
  first.write_line("end");
  ASSERT_TRUE(first.commit()) << first.error();
  EXPECT_EQ(fs::file_size(dir.path() / "first.txt"), (2u << 20) + 5);
  EXPECT_EQ(test::read_file(dir.path() / "second.txt"), "second\r\n");
}

}  // namespace
