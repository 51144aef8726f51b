// File guarantees that rest on POSIX modes, processes and UTF-8 names.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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

class PosixFiles : public ::testing::Test, public test::CoreFixture {
 protected:
  PosixFiles() {
    nifterm = home.path() / "nifterm";
    fs::create_directory(nifterm);
    test::write_file(nifterm / "nifterm.exe", "");
    Settings.nifterm_dir = home.dir() + "nifterm/";
  }
  fs::path ini() const { return home.path() / "TALVENKO.INI"; }
  fs::path script() const { return nifterm / "osterlin.lsc"; }
  fs::path nifterm;
};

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
    EXPECT_NE(messages[0].find(platform::describe_error(platform::kErrors.read_only_file)),
              std::string::npos)
        << platform::cp932_to_utf8_shown(messages[0]);
    EXPECT_NE(messages[0].find(test::sj(u8"読み取り専用のファイル")), std::string::npos);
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

TEST_F(PosixFiles, ATemporaryOfARunningProcessSurvivesAnotherWriteAndGoesOnceItEnds) {
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    ::pause();  // stands for another run of the program in the middle of its write
    ::_exit(0);
  }
  const fs::path live = home.path() / (".vsm-" + std::to_string(writer) + "-00112233aabbccdd.tmp");
  test::write_file(live, "half written");
  save_settings();
  EXPECT_TRUE(fs::exists(live));
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  save_settings();
  EXPECT_FALSE(fs::exists(live));
  EXPECT_TRUE(messages.empty());
}

struct CommandResult {
  int status;
  std::string output;
};

CommandResult run(const std::string& command) {
  CommandResult r{-1, {}};
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  const int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

std::size_t entries(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// U+1121 is E1 84 A1 in UTF-8; taken as CP932 bytes those name the folder 痲｡ instead.
TEST(FolderNames, AProgramFolderCp932CannotNameIsToldAndNothingIsWrittenAnywhere) {
  test::TempDir base;
  const fs::path unnamed = base.path() / u8"ᄡ";
  const fs::path sibling = base.path() / u8"痲｡";
  fs::create_directory(unnamed);
  fs::create_directory(sibling);
  ASSERT_EQ(std::string("\xE1\x84\xA1"), unnamed.filename().string());

  fs::copy_file(VSM_PATHS_PROBE, unnamed / "paths_probe");
  const CommandResult probe = run("'" + (unnamed / "paths_probe").string() + "'");
  EXPECT_EQ(probe.status, 1) << probe.output;
  EXPECT_NE(probe.output.find("このプログラムのフォルダ「"), std::string::npos) << probe.output;
  EXPECT_NE(probe.output.find("扱えない文字が含まれています"), std::string::npos);
  EXPECT_EQ(entries(unnamed), 1u);  // the probe alone
  EXPECT_EQ(entries(sibling), 0u);

  const CommandResult gen = run(std::string(VSM_SCRIPTGEN) + " '" + unnamed.string() + "'");
  EXPECT_EQ(gen.status, 1) << gen.output;
  EXPECT_NE(gen.output.find("扱えない文字が含まれています"), std::string::npos) << gen.output;
  EXPECT_EQ(entries(unnamed), 1u);
  EXPECT_EQ(entries(sibling), 0u);
}

}  // namespace
