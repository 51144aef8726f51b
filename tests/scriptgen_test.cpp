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

CommandResult run_scriptgen(const std::string& args) {
  const std::string command = std::string(VSM_SCRIPTGEN) + " " + args + " 2>&1";
  CommandResult run{-1, {}};
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return run;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) run.output.append(buf, n);
  const int raw = ::pclose(p);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

TEST(Scriptgen, ExitStatusTellsTheOutcome) {
  EXPECT_EQ(run_scriptgen("").status, 2);
  EXPECT_EQ(run_scriptgen("a b").status, 2);

  test::TempDir home;
  const CommandResult refused = run_scriptgen(home.path().string());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output, "Nifterm の位置を正しく設定して下さい\n");
  const std::string defaults = test::read_file(home.path() / "TALVENKO.INI");
  EXPECT_EQ(defaults.rfind("MN150 = 0\r\nZAURUS = \r\n", 0), 0u);

  const fs::path nt = home.path() / "nt";
  fs::create_directory(nt);
  test::write_file(nt / "nifterm.exe", "");
  test::write_file(home.path() / "TALVENKO.INI",
                   "NIFTERM = " + nt.string() + "/\r\nNEWSDATA03 = 1\r\nSCRIPTNAME = s\r\n");
  const CommandResult made = run_scriptgen(home.path().string());
  EXPECT_EQ(made.status, 0) << made.output;
  EXPECT_EQ(made.output, "");
  const std::string script = test::read_file(nt / "s.lsc");
  EXPECT_NE(script.find("send \"MES 3\\r\"\r\n"), std::string::npos);
  // The settings file was rewritten whole, with the keys it lacked.
  EXPECT_NE(test::read_file(home.path() / "TALVENKO.INI").find("NEWSDATA03 =  1\r\n"),
            std::string::npos);
}

}  // namespace
