// File guarantees that rest on POSIX modes, processes and UTF-8 names.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "script/script.h"
#include "settings/settings.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

struct Stat {
  mode_t mode;
  gid_t gid;
};

Stat stat_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return {static_cast<mode_t>(st.st_mode & 07777), st.st_gid};
}

class PosixFiles : public ::testing::Test, public test::NiftermFixture {};

TEST_F(PosixFiles, AReadOnlyTargetIsRefusedAndKeepsItsBytesAndMode) {
  // Root may write anything; the mode is still the owner's word, so this holds for root too.
  struct Case {
    fs::path file;
    std::function<bool()> write;  // false: the program reports no success
  } const cases[] = {
      {ini(),
       [] {
         save_settings();
         return false;
       }},
      {script(), [] { return generate_script(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    messages.clear();
    test::write_file(c.file, "protected\r\n");
    ASSERT_EQ(::chmod(c.file.c_str(), 0444), 0);
    EXPECT_FALSE(c.write());
    EXPECT_EQ(test::read_file(c.file), "protected\r\n");
    EXPECT_EQ(stat_of(c.file).mode, 0444u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(test::reason_words(&platform::ErrorCodes::read_only_file)),
              std::string::npos)
        << platform::cp932_to_utf8_shown(messages[0]);
    // No temporary beside it: the file and the folder nifterm, or the file and nifterm.exe.
    EXPECT_EQ(std::distance(fs::directory_iterator(c.file.parent_path()), fs::directory_iterator()),
              2);
  }
}

TEST_F(PosixFiles, AReplacedFileKeepsItsModeAndGroupAndOnlyANewOneIsOwnerOnly) {
  // Root may give the file any group; another user only one of its own.
  const gid_t group = ::geteuid() == 0 ? 4242 : ::getegid();
  for (const fs::path& file : {ini(), script()}) {
    test::write_file(file, "old\r\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(::chown(file.c_str(), static_cast<uid_t>(-1), group), 0);
  }
  save_settings();
  ASSERT_TRUE(generate_script());
  EXPECT_TRUE(messages.empty());
  for (const fs::path& file : {ini(), script()}) {
    SCOPED_TRACE(file.string());
    EXPECT_NE(test::read_file(file), "old\r\n");
    EXPECT_EQ(stat_of(file).mode, 0640u);
    EXPECT_EQ(stat_of(file).gid, group);
  }
  Settings.script_name = "fresh";
  ASSERT_TRUE(generate_script());
  EXPECT_EQ(stat_of(nifterm / "fresh.lsc").mode, 0600u);
}

TEST_F(PosixFiles, ATemporaryIsKeptWhileItsWriterHoldsItAndGoesOnceNobodyDoes) {
  // Another run in the middle of its write: it holds its temporary locked.
  const fs::path live = home.path() / ".vsm-999999-00112233aabbccdd.tmp";
  test::write_file(live, "half written");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const int fd = ::open(live.c_str(), O_RDWR);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    (void)!::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  // Killed runs whose ids came back: one with this process's id, one with the live writer's.
  const fs::path mine =
      home.path() / (".vsm-" + std::to_string(::getpid()) + "-0123456789abcdef.tmp");
  const fs::path reused =
      home.path() / (".vsm-" + std::to_string(writer) + "-fedcba9876543210.tmp");
  test::write_file(mine, "left by a killed run");
  test::write_file(reused, "left by a killed run");
  save_settings();
  EXPECT_TRUE(fs::exists(live));
  EXPECT_FALSE(fs::exists(mine));
  EXPECT_FALSE(fs::exists(reused));
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  save_settings();
  EXPECT_FALSE(fs::exists(live));
  EXPECT_TRUE(messages.empty());
}

}  // namespace
