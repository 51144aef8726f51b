// The driver as a separate process: exit status, messages on standard error, files written.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

struct CommandResult {
  int status;
  std::string output;
};

// Runs a command line; its standard error is read with its output.
CommandResult run_command(const std::string& command_line) {
  const std::string command = command_line + " 2>&1";
  CommandResult run{-1, {}};
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return run;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) run.output.append(buf, n);
  const int raw = ::pclose(p);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

CommandResult run_scriptgen(const std::string& args) {
  return run_command(std::string(VSM_SCRIPTGEN) + " " + args);
}

// A path as one word of a shell command line.
std::string quoted(const fs::path& p) {
  std::string word(1, '\'');
  word.append(p.string());
  word.push_back('\'');
  return word;
}

std::size_t entries(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(Scriptgen, ExitStatusTellsTheOutcome) {
  EXPECT_EQ(run_scriptgen("").status, 2);
  EXPECT_EQ(run_scriptgen("a b").status, 2);

  test::TempDir home;
  const CommandResult refused = run_scriptgen(home.path().string());
  EXPECT_EQ(refused.status, 1);
  // Both messages of a press, in order.
  EXPECT_EQ(refused.output,
            "Nifterm の位置を正しく設定して下さい\nスクリプトは作成されませんでした\n");
  const std::string defaults = test::read_file(home.path() / "TALVENKO.INI");
  EXPECT_EQ(defaults.rfind("MN150 = 0\r\nZAURUS = \r\n", 0), 0u);

  const fs::path nt = home.path() / "nt";
  fs::create_directory(nt);
  test::write_file(nt / "nifterm.exe", "");
  test::write_file(home.path() / "TALVENKO.INI",
                   "NIFTERM = " + nt.string() + "/\r\nNEWSDATA03 = 1\r\nSCRIPTNAME = s\r\n");
  const CommandResult made = run_scriptgen(home.path().string());
  EXPECT_EQ(made.status, 0) << made.output;
  EXPECT_EQ(made.output, "スクリプトは正常に作成されました\n");
  const std::string script = test::read_file(nt / "s.lsc");
  EXPECT_NE(script.find("send \"MES 3\\r\"\r\n"), std::string::npos);
  // The settings file was rewritten whole, with the keys it lacked.
  EXPECT_NE(test::read_file(home.path() / "TALVENKO.INI").find("NEWSDATA03 =  1\r\n"),
            std::string::npos);
}

// The values go through the controls as at a real press: the ID upper-cased, the kind of script
// and the read mode as the option buttons give them back.
TEST(Scriptgen, ThePressGoesThroughTheControls) {
  test::TempDir home;
  const fs::path nt = home.path() / "nt";
  fs::create_directory(nt);
  test::write_file(nt / "nifterm.exe", "");
  // "def" is the stored form of the ID abc.
  test::write_file(home.path() / "TALVENKO.INI", "NIFTERM = " + nt.string() +
                                                     "/\r\nMAINICHI = def\r\nSCRIPTTYPE = 7\r\n"
                                                     "MIDOKU = -3\r\nNEWSDATA01 = 1\r\n");
  const CommandResult made = run_scriptgen(home.path().string());
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string script = test::read_file(nt / "osterlin.lsc");
  EXPECT_NE(script.find("send \"ABC\\r\"\r\n"), std::string::npos);
  EXPECT_EQ(script.find(":login_wait_aster2"), std::string::npos);  // logs off: kind 1
  EXPECT_NE(script.find("send \"RR\\r\""), std::string::npos);      // the newest items
  const std::string settings = test::read_file(home.path() / "TALVENKO.INI");
  EXPECT_NE(settings.find("SCRIPTTYPE =  1\r\n"), std::string::npos);
  EXPECT_NE(settings.find("MIDOKU =  1\r\n"), std::string::npos);
  EXPECT_NE(settings.find("MAINICHI = DEF\r\n"), std::string::npos);
}

struct UnnamedFolderCase {
  const char* name;
  const char8_t* folder;
  const char* folder_bytes;  // its UTF-8 form, as the file system holds it
  // What a lossy conversion could make of the name instead: its look-alike, and "?".
  const char8_t* look_alike;
};

void PrintTo(const UnnamedFolderCase& c, std::ostream* os) { *os << c.name; }

class FolderNames : public ::testing::TestWithParam<UnnamedFolderCase> {};

TEST_P(FolderNames, AProgramFolderCp932CannotNameIsToldAndNothingIsWrittenAnywhere) {
  test::TempDir base;
  const fs::path unnamed = base.path() / GetParam().folder;
  const fs::path sibling = base.path() / GetParam().look_alike;
  const fs::path question = base.path() / "?";
  fs::create_directory(unnamed);
  fs::create_directory(sibling);
  fs::create_directory(question);
  ASSERT_EQ(std::string(GetParam().folder_bytes), unnamed.filename().string());

  fs::copy_file(VSM_PATHS_PROBE, unnamed / "paths_probe");
  const CommandResult probe = run_command(quoted(unnamed / "paths_probe"));
  EXPECT_EQ(probe.status, 1) << probe.output;
  EXPECT_NE(probe.output.find("このプログラムのフォルダ「"), std::string::npos) << probe.output;
  EXPECT_NE(probe.output.find("扱えない文字が含まれています"), std::string::npos);
  EXPECT_EQ(entries(unnamed), 1u);  // the probe alone
  EXPECT_EQ(entries(sibling), 0u);
  EXPECT_EQ(entries(question), 0u);

  const CommandResult gen = run_scriptgen(quoted(unnamed));
  EXPECT_EQ(gen.status, 1) << gen.output;
  EXPECT_NE(gen.output.find("扱えない文字が含まれています"), std::string::npos) << gen.output;
  EXPECT_EQ(entries(unnamed), 1u);
  EXPECT_EQ(entries(sibling), 0u);
  EXPECT_EQ(entries(question), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderNames,
    ::testing::Values(
        // U+1121 is E1 84 A1 in UTF-8; taken as CP932 bytes those name the folder 痲｡ instead.
        UnnamedFolderCase{"OutsideCp932", u8"\u1121", "\xE1\x84\xA1", u8"痲｡"},
        // CP932 holds WAVE DASH U+301C only as its FULLWIDTH TILDE U+FF5E, which names the
        // folder beside it.
        UnnamedFolderCase{"JisWaveDash", u8"a\u301Cb",
                          "a\xE3\x80\x9C"
                          "b",
                          u8"a\uFF5Eb"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
