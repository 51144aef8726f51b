// What every write of the settings file and the script promises, proved through the platform's
// fault seam: whatever call fails, the earlier file keeps its bytes, no temporary stays behind,
// and the user is told the file and the reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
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

// A power cut at each step of a save, as SQLite's crash tests make one. The save is stopped
// before each of its calls in turn; the folder is then what the disk keeps: a temporary not yet
// synced torn, and at the rename either world a cut can leave (the rename not made; on the FUSE
// drivers of FAT, exFAT and NTFS, which drop the old name first, the target's name gone), and
// after the rename, before the folder's sync, the rename lost. A new run then starts there: the
// start for the settings file (which writes it only when it is missing), a press for the
// script. Whatever the crash left whole stays reachable: under the name, or, where the name was
// lost, in a file the run keeps and names in a message.
TEST_F(FileGuarantees, ACrashAtAnyStepLeavesTheOldOrTheNewBytesWholeAndReachable) {
  for (const Target* t : {&kSettings, &kScript}) {
    const fs::path file = file_of(*t);
    const fs::path folder = file.parent_path();
    const std::string folder_text =
        path_of(*t).substr(0, path_of(*t).size() - file.filename().string().size());
    const std::string old = t == &kSettings ? "SCRIPTNAME = earlier\r\n" : "// earlier\r\n";
    const SettingsRecord saved = Settings;
    // What the save writes, undisturbed, and its calls.
    test::write_file(file, old);
    std::vector<Call> calls;
    platform::fault::record(&calls);
    write(*t);
    platform::fault::clear();
    const std::string fresh = test::read_file(file);
    ASSERT_NE(fresh, old);
    ASSERT_EQ(calls.back(), Call::sync_dir);

    // One state of the disk after a cut: the names left, each with what it holds.
    struct World {
      std::string when;
      std::map<std::string, std::string> files;
    };
    std::vector<World> worlds;
    for (std::size_t i = 0; i <= calls.size(); ++i) {
      std::vector<std::string> names;  // the folder's files when the cut comes
      const auto take_names = [&] {
        for (const auto& e : fs::directory_iterator(folder)) {
          if (e.is_regular_file()) names.push_back(e.path().filename().string());
        }
      };
      Settings = saved;
      messages.clear();
      test::write_file(file, old);
      if (i < calls.size()) {
        const int nth = static_cast<int>(
            std::count(calls.begin(), calls.begin() + static_cast<long>(i) + 1, calls[i]));
        platform::fault::inject({calls[i], nth, platform::kErrors.io, false, 1, take_names});
        write(*t);
        platform::fault::clear();
      } else {
        write(*t);
        take_names();
      }
      ASSERT_FALSE(names.empty());
      const bool synced = std::find(calls.begin(), calls.begin() + static_cast<long>(i),
                                    Call::sync) != calls.begin() + static_cast<long>(i);
      const bool renamed = std::find(calls.begin(), calls.begin() + static_cast<long>(i),
                                     Call::rename) != calls.begin() + static_cast<long>(i);
      World w{std::string("before call ") + std::to_string(i) + " (" +
                  (i < calls.size() ? call_name(calls[i]) : "none: done") + ")",
              {}};
      std::string temp;
      for (const std::string& name : names) {
        if (name.rfind(".vsm-", 0) == 0) {
          temp = name;
          // Unsynced writes are lost: some of the bytes, here the second half.
          w.files[name] = synced ? fresh : fresh.substr(0, fresh.size() / 2);
        } else if (name == file.filename().string()) {
          w.files[name] = renamed ? fresh : old;
        } else {
          w.files[name] = test::read_file(folder / name);
        }
      }
      worlds.push_back(w);
      if (i < calls.size() && calls[i] == Call::rename) {
        ASSERT_FALSE(temp.empty());
        World fuse{w.when + ", the old name dropped first", w.files};
        fuse.files.erase(file.filename().string());
        worlds.push_back(fuse);
      }
      if (i < calls.size() && calls[i] == Call::sync_dir) {
        World lost{w.when + ", the rename lost", w.files};
        lost.files[file.filename().string()] = old;
        lost.files[".vsm-1-0123456789abcdef-" + file.filename().string() + ".tmp"] = fresh;
        worlds.push_back(lost);
      }
    }

    for (const World& w : worlds) {
      SCOPED_TRACE(std::string(t->name) + ": " + w.when);
      for (const auto& e : fs::directory_iterator(folder)) {
        if (e.is_regular_file()) fs::remove(e.path());
      }
      for (const auto& [name, bytes] : w.files) test::write_file(folder / name, bytes);
      messages.clear();
      // The next run: the settings as a new process has them, the start or a press.
      Settings = SettingsRecord{};
      if (t == &kSettings) {
        load_settings();
      } else {
        Settings = saved;
        Settings.nifty_id = "NEXT";
        EXPECT_TRUE(generate_script());
      }
      const auto at_name = w.files.find(file.filename().string());
      if (at_name != w.files.end()) {
        // The name held the old or the new bytes whole; the start leaves them, a press replaces
        // them as asked.
        EXPECT_TRUE(at_name->second == old || at_name->second == fresh);
        if (t == &kSettings) {
          EXPECT_EQ(test::read_file(file), at_name->second);
        }
        EXPECT_TRUE(t == &kScript || messages.empty());
        continue;
      }
      // The name was lost: the new bytes are kept under a name the message gives.
      bool told = false;
      for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || test::read_file(e.path()) != fresh) continue;
        for (const std::string& m : messages) {
          told = told || m.find(test::sj(u8"「") + folder_text + name + test::sj(u8"」")) !=
                             std::string::npos;
        }
      }
      EXPECT_TRUE(told) << messages.size() << " messages";
      // A later save does not sweep them away.
      Settings = saved;
      write(*t);
      std::size_t kept = 0;
      for (const auto& e : fs::directory_iterator(folder)) {
        kept += e.is_regular_file() && test::read_file(e.path()) == fresh ? 1u : 0u;
      }
      EXPECT_GE(kept, 1u);
    }
    Settings = saved;
  }
}

// A file with a second name (a hard link) is written in place: a rename would give the new
// bytes to this name alone. A write that fails on the way puts the old bytes back in place.
TEST_F(FileGuarantees, EveryNameOfAFileWithTwoSeesTheNewBytesOrTheOld) {
  for (const Target* t : {&kSettings, &kScript}) {
    SCOPED_TRACE(t->name);
    const fs::path file = file_of(*t);
    const fs::path other = home.path() / (std::string("other-") + t->name);
    const std::string old = "// earlier\r\n";
    test::write_file(file, old);
    fs::create_hard_link(file, other);
    messages.clear();
    std::vector<Call> calls;
    platform::fault::record(&calls);
    EXPECT_TRUE(write(*t));
    platform::fault::clear();
    EXPECT_TRUE(messages.empty());
    const std::string fresh = test::read_file(file);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(test::read_file(other), fresh);
    // MinGW's hard_link_count says 1 whatever the file has.
    EXPECT_TRUE(test::kWindows || fs::hard_link_count(file) == 2u);
    const auto names = names_in(file.parent_path());
    EXPECT_TRUE(std::none_of(names.begin(), names.end(),
                             [](const std::string& n) { return n.rfind(".vsm-", 0) == 0; }));

    // The last write goes to the file in place; it fails, and so does every write after it.
    test::write_file(file, old);
    const int in_place = static_cast<int>(std::count(calls.begin(), calls.end(), Call::write));
    messages.clear();
    platform::fault::inject({Call::write, in_place, platform::kErrors.disk_full, false, 1});
    EXPECT_EQ(write(*t), t == &kSettings);
    platform::fault::clear();
    EXPECT_EQ(test::read_file(file), old);
    EXPECT_EQ(test::read_file(other), old);
    EXPECT_EQ(names_in(file.parent_path()), names);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(test::reason_words(&platform::ErrorCodes::disk_full)),
              std::string::npos);
    fs::remove(other);
  }
}

// The same power cuts for a file with two names, written in place after a durable backup: the
// backup not yet synced is torn, the file torn from the first write in place until its sync.
// The next run's start (or press) puts the backup back wherever the file may be torn, and
// tells; both names then hold the old bytes or the new.
TEST_F(FileGuarantees, ACrashWhileWritingInPlaceLeavesEveryNameTheOldOrTheNewBytes) {
  for (const Target* t : {&kSettings, &kScript}) {
    const fs::path file = file_of(*t);
    const fs::path folder = file.parent_path();
    const std::string base = file.filename().string();
    const fs::path other = home.path() / (std::string("other-") + t->name);
    const std::string old = t == &kSettings ? "SCRIPTNAME = earlier\r\n" : "// earlier\r\n";
    const SettingsRecord saved = Settings;
    const auto set_up = [&] {
      fs::remove(other);
      test::write_file(file, old);
      fs::create_hard_link(file, other);
    };
    set_up();
    std::vector<Call> calls;
    platform::fault::record(&calls);
    write(*t);
    platform::fault::clear();
    const std::string fresh = test::read_file(file);
    ASSERT_EQ(test::read_file(other), fresh);
    // The steps: the temporary (create … sync, close), the backup (create … rename, sync_dir),
    // the writes in place and their sync.
    const auto backup_made = std::find(calls.begin(), calls.end(), Call::sync_dir) - calls.begin();
    const auto first_sync = std::find(calls.begin(), calls.end(), Call::sync) - calls.begin();
    const auto second_sync =
        std::find(calls.begin() + first_sync + 1, calls.end(), Call::sync) - calls.begin();
    ASSERT_LT(second_sync, backup_made);
    ASSERT_EQ(calls.back(), Call::sync);
    const auto last = static_cast<long>(calls.size()) - 1;
    const std::string torn = fresh.substr(0, fresh.size() / 2) + old;

    for (long i = 0; i <= last + 1; ++i) {
      SCOPED_TRACE(std::string(t->name) + ": before call " + std::to_string(i));
      std::vector<std::string> names;
      const auto take_names = [&] {
        for (const auto& e : fs::directory_iterator(folder)) {
          if (e.is_regular_file()) names.push_back(e.path().filename().string());
        }
      };
      Settings = saved;
      set_up();
      if (i <= last) {
        const int nth = static_cast<int>(
            std::count(calls.begin(), calls.begin() + i + 1, calls[static_cast<std::size_t>(i)]));
        platform::fault::inject(
            {calls[static_cast<std::size_t>(i)], nth, platform::kErrors.io, false, 1, take_names});
        write(*t);
        platform::fault::clear();
      } else {
        write(*t);
        take_names();
      }
      // What the disk keeps of each name at the cut.
      std::map<std::string, std::string> kept;
      for (const std::string& name : names) {
        if (name.ends_with(".bak")) {
          kept[name] = old;  // named only once synced
        } else if (name.rfind(".vsm-", 0) == 0) {
          kept[name] = "torn";  // either copy before its sync; swept as any temporary
        } else if (name == base) {
          kept[name] = i > backup_made && i <= last ? torn : i > last ? fresh : old;
        } else if (folder / name != other) {
          kept[name] = test::read_file(folder / name);
        }
      }
      for (const auto& e : fs::directory_iterator(folder)) {
        if (e.is_regular_file()) fs::remove(e.path());
      }
      fs::remove(other);
      for (const auto& [name, bytes] : kept) test::write_file(folder / name, bytes);
      fs::create_hard_link(file, other);
      messages.clear();
      Settings = SettingsRecord{};
      if (t == &kSettings) {
        load_settings();
        const std::string now = test::read_file(file);
        EXPECT_TRUE(now == old || now == fresh) << now;
      } else {
        Settings = saved;
        Settings.nifty_id = "NEXT";
        EXPECT_TRUE(generate_script());
      }
      EXPECT_EQ(test::read_file(other), test::read_file(file));
      // A backup is put back and told; none is left.
      const bool had_backup = std::any_of(kept.begin(), kept.end(),
                                          [](const auto& k) { return k.first.ends_with(".bak"); });
      EXPECT_EQ(had_backup, !messages.empty());
      for (const auto& e : fs::directory_iterator(folder)) {
        EXPECT_FALSE(e.path().filename().string().ends_with(".bak")) << e.path();
      }
    }
    fs::remove(other);
    Settings = saved;
  }
}

}  // namespace
