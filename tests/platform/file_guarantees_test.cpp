// What every write of the settings file and the script promises, proved through the platform's
// fault seam: whatever call fails, the earlier file keeps its bytes, no temporary stays behind,
// and the user is told the file and the reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/fault.h"
#include "platform/text.h"
#include "script/script.h"
#include "settings/settings.h"
#include "test_support.h"

namespace fs = std::filesystem;
using platform::fault::Call;

namespace {

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

const char* call_name(Call c) {
  switch (c) {
    case Call::open_read:
      return "open_read";
    case Call::read:
      return "read";
    case Call::create:
      return "create";
    case Call::write:
      return "write";
    case Call::sync:
      return "sync";
    case Call::close:
      return "close";
    case Call::rename:
      return "rename";
    case Call::sync_dir:
      return "sync_dir";
  }
  return "?";
}

// One of the two files the program writes, with what its failure message says.
struct Target {
  const char* name;
  const char8_t* what;
  const char8_t* failed;
};
const Target kSettings{"settings", u8"設定ファイル", u8"を保存できませんでした。"};
const Target kScript{"script", u8"スクリプト", u8"を書き込めませんでした。"};

struct FaultCase {
  const Target* target;
  Call call;
  int nth;
  int platform::ErrorCodes::*error;
  bool from_then_on = false;
};

const char* error_name(int platform::ErrorCodes::*error) {
  using E = platform::ErrorCodes;
  if (error == &E::disk_full) return "DiskFull";
  if (error == &E::io) return "IoError";
  if (error == &E::access_denied) return "AccessDenied";
  return "OtherError";
}

// The whole case in its name: the file, the call that fails and which one, the error planted.
std::string case_name(const FaultCase& c) {
  std::string name = std::string(c.target->name) + "_" + call_name(c.call) + "_" +
                     std::to_string(c.nth) + (c.from_then_on ? "_onwards_" : "_") +
                     error_name(c.error);
  return name;
}

void PrintTo(const FaultCase& c, std::ostream* os) { *os << case_name(c); }

std::vector<FaultCase> fault_cases() {
  using E = platform::ErrorCodes;
  std::vector<FaultCase> cases;
  for (const Target* t : {&kSettings, &kScript}) {
    for (Call call : {Call::create, Call::write, Call::sync, Call::close, Call::rename}) {
      for (int E::*error : {&E::disk_full, &E::io, &E::access_denied}) {
        // A refused rename is tried again where the answer may pass (access denied on
        // Windows): there every try fails.
        cases.push_back({t, call, 1, error, call == Call::rename});
      }
    }
  }
  // A script of a few megabytes goes out in several writes: a later one fails, or all of them.
  cases.push_back({&kScript, Call::write, 2, &E::disk_full});
  cases.push_back({&kScript, Call::write, 2, &E::io, true});
  return cases;
}

class FileGuarantees : public ::testing::Test, public test::NiftermFixture {
 protected:
  FileGuarantees() {
    // Large enough for several writes of the buffer.
    for (int i = 1; i <= 18; ++i) Settings.news_selected[static_cast<std::size_t>(i)] = 1;
    Settings.read_count = 1000;
    Settings.nifty_id = "ID";
    test::write_file(ini(), "earlier settings\r\n");
    test::write_file(script(), "// an earlier script\r\n");
  }
  ~FileGuarantees() override { platform::fault::clear(); }

  fs::path file_of(const Target& t) const { return &t == &kSettings ? ini() : script(); }
  std::string path_of(const Target& t) const {
    return &t == &kSettings ? ini_path : Settings.nifterm_dir + "osterlin.lsc";
  }
  // Writes `t` as the program does. Only the script has a result; a save tells what failed.
  bool write(const Target& t) {
    if (&t == &kScript) return generate_script();
    save_settings();
    return true;
  }
};

class FailedCall : public FileGuarantees, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FailedCall, KeepsTheOldFileLeavesNoTemporaryAndTellsTheReason) {
  const FaultCase& c = GetParam();
  const fs::path file = file_of(*c.target);
  const std::string old = test::read_file(file);
  const auto names_before = names_in(file.parent_path());
  const int error = platform::kErrors.*c.error;
  platform::fault::inject({c.call, c.nth, error, c.from_then_on});

  const bool written = write(*c.target);
  platform::fault::clear();
  EXPECT_TRUE(c.target == &kSettings || !written);

  EXPECT_EQ(test::read_file(file), old);
  EXPECT_EQ(names_in(file.parent_path()), names_before);
  ASSERT_EQ(messages.size(), 1u);
  // The file, what failed and, on the next line, the reason in Japanese and in the system's
  // own words.
  const std::string head = test::sj(c.target->what) + test::sj(u8"「") + path_of(*c.target) +
                           test::sj(u8"」") + test::sj(c.target->failed) + "\n" +
                           test::reason_words(c.error);
  EXPECT_EQ(messages[0].rfind(head, 0), 0u) << platform::cp932_to_utf8_shown(messages[0]);
  EXPECT_GT(messages[0].size(), head.size() + 2);
  EXPECT_EQ(messages[0].back(), ')');
}

INSTANTIATE_TEST_SUITE_P(Table, FailedCall, ::testing::ValuesIn(fault_cases()),
                         [](const auto& info) { return case_name(info.param); });

TEST_F(FileGuarantees, AFailedFolderSyncAfterTheRenameSaysTheNewFileIsInPlace) {
  for (const Target* t : {&kSettings, &kScript}) {
    SCOPED_TRACE(t->name);
    messages.clear();
    platform::fault::inject({Call::sync_dir, 1, platform::kErrors.io});
    EXPECT_EQ(write(*t), true);
    platform::fault::clear();
    EXPECT_NE(test::read_file(file_of(*t)).find(t == &kScript ? "send \"ID\\r\"" : "MAINICHI"),
              std::string::npos);
    ASSERT_EQ(messages.size(), 1u);
    const std::string& m = messages[0];
    EXPECT_EQ(m.rfind(test::sj(t->what) + test::sj(u8"「") + path_of(*t), 0), 0u);
    EXPECT_NE(m.find(test::sj(u8"書き込みを\n確定できませんでした")), std::string::npos);
    EXPECT_NE(m.find(test::reason_words(&platform::ErrorCodes::io)), std::string::npos);
    EXPECT_EQ(m.find(test::sj(t->failed)), std::string::npos);  // not "could not write"
  }
}

TEST_F(FileGuarantees, EachFileIsWrittenSyncedRenamedAndItsFolderSyncedInThatOrder) {
  for (const Target* t : {&kSettings, &kScript}) {
    SCOPED_TRACE(t->name);
    std::vector<Call> calls;
    platform::fault::record(&calls);
    write(*t);
    platform::fault::clear();
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls.front(), Call::create);
    const std::vector<Call> last4(calls.end() - 4, calls.end());
    EXPECT_EQ(last4, (std::vector<Call>{Call::sync, Call::close, Call::rename, Call::sync_dir}));
    EXPECT_TRUE(
        std::all_of(calls.begin() + 1, calls.end() - 4, [](Call c) { return c == Call::write; }));
  }
}

TEST_F(FileGuarantees, ATargetHeldBrieflyIsTriedFiveTimesAndOnlyABusyOneAgain) {
  using E = platform::ErrorCodes;
  const struct {
    const char* what;
    int E::*error;
    int failures;  // renames in a row that fail
    int renames;   // the renames tried in all
    bool replaced;
    bool made_read_only = false;  // the target becomes read-only during the tries
    int E::*told = error;         // the reason the user reads
  } cases[] = {
      {"let go before the last try", &E::in_use, 4, 5, true},
      {"held through every try", &E::in_use, 5, 5, false},
      {"a full disk is no reason to wait", &E::disk_full, 1, 1, false},
      // The last answer is that of a file in use; the true reason is the new one.
      {"made read-only during the tries", &E::in_use, 5, 5, false, true, &E::read_only_file},
  };
  for (const auto& c : cases) {
    for (const Target* t : {&kSettings, &kScript}) {
      SCOPED_TRACE(std::string(c.what) + ", " + t->name);
      messages.clear();
      const fs::path file = file_of(*t);
      const std::string old = test::read_file(file);
      const auto names_before = names_in(file.parent_path());
      std::vector<Call> calls;
      platform::fault::inject({Call::rename, 1, platform::kErrors.*c.error, false, c.failures, [&] {
                                 if (c.made_read_only) {
                                   fs::permissions(file, fs::perms::owner_read |
                                                             fs::perms::group_read |
                                                             fs::perms::others_read);
                                 }
                               }});
      platform::fault::record(&calls);
      const bool written = write(*t);
      platform::fault::clear();
      EXPECT_EQ(std::count(calls.begin(), calls.end(), Call::rename), c.renames);
      EXPECT_EQ(test::read_file(file) != old, c.replaced);
      EXPECT_EQ(names_in(file.parent_path()), names_before);  // no temporary stays
      if (c.replaced) {
        EXPECT_TRUE(written);
        EXPECT_TRUE(messages.empty());
        test::write_file(file, old);
      } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(test::reason_words(c.told)), std::string::npos)
            << platform::cp932_to_utf8_shown(messages[0]);
      }
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    }
  }
}

}  // namespace
