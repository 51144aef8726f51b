// File guarantees that rest on POSIX modes, processes and UTF-8 names.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/errors.h"
#include "platform/text.h"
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

// An access list as libacl writes it, one entry a line.
std::string acl_text(acl_t acl) {
  if (acl == nullptr) return "(none)";
  char* text = acl_to_text(acl, nullptr);
  std::string out = text != nullptr ? text : "(no text)";
  acl_free(text);
  acl_free(acl);
  return out;
}
std::string acl_of(const fs::path& p) { return acl_text(acl_get_file(p.c_str(), ACL_TYPE_ACCESS)); }
std::string acl_written(const char* text) { return acl_text(acl_from_text(text)); }

// 0, or why `p` takes no such list: ENOTSUP where its file system keeps none.
int give_acl(const fs::path& p, const char* text, acl_type_t type = ACL_TYPE_ACCESS) {
  acl_t acl = acl_from_text(text);
  if (acl == nullptr) return EINVAL;
  const int e = acl_set_file(p.c_str(), type, acl) == 0 ? 0 : errno;
  acl_free(acl);
  return e;
}

// A file shared with one other user, which its own group may only read.
constexpr const char* kShared = "user::rw-,user:nobody:rw-,group::r--,mask::rw-,other::---";
// Bytes of every kind, a NUL and a byte above 0x7F among them.
const std::string kAttribute("kept\0\xff\r\n", 8);
constexpr const char* kAttributeName = "user.velmora.note";

class PosixFiles : public ::testing::Test, public test::NiftermFixture {
 protected:
  // Each file holds old bytes and the shared list; false where the file system keeps no lists.
  bool share_both() {
    for (const fs::path& file : {ini(), script()}) {
      test::write_file(file, "old\r\n");
      const int e = give_acl(file, kShared);
      if (e != 0) {
        EXPECT_EQ(e, ENOTSUP) << file << ": " << std::strerror(e);
        return false;
      }
    }
    return true;
  }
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

TEST_F(PosixFiles, AReplacedFileKeepsItsAccessListAndExtendedAttributes) {
  if (!share_both()) GTEST_SKIP() << "the file system of " << home.path() << " keeps no lists";
  for (const fs::path& file : {ini(), script()}) {
    if (::setxattr(file.c_str(), kAttributeName, kAttribute.data(), kAttribute.size(), 0) != 0) {
      ASSERT_EQ(errno, ENOTSUP) << std::strerror(errno);
      GTEST_SKIP() << "the file system of " << home.path() << " keeps no user attributes";
    }
  }
  save_settings();
  ASSERT_TRUE(generate_script());
  EXPECT_TRUE(messages.empty());
  for (const fs::path& file : {ini(), script()}) {
    SCOPED_TRACE(file.string());
    EXPECT_NE(test::read_file(file), "old\r\n");
    // The other user may still write it, its group still only read it.
    EXPECT_EQ(acl_of(file), acl_written(kShared));
    EXPECT_EQ(stat_of(file).mode, 0660u);
    std::string value(64, '\0');
    const ssize_t size = ::getxattr(file.c_str(), kAttributeName, value.data(), value.size());
    ASSERT_GE(size, 0) << std::strerror(errno);
    value.resize(static_cast<std::size_t>(size));
    EXPECT_EQ(value, kAttribute);
  }
}

TEST_F(PosixFiles, AReplacedFileTakesNoEntryFromItsFoldersDefaultList) {
  for (const fs::path& file : {ini(), script()}) {
    test::write_file(file, "old\r\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  }
  // Given after the files were made: a new file in these folders takes its named entry.
  for (const fs::path& dir : {home.path(), nifterm}) {
    const int e = give_acl(dir, "user::rwx,user:nobody:rw-,group::r-x,mask::rwx,other::---",
                           ACL_TYPE_DEFAULT);
    if (e == ENOTSUP) GTEST_SKIP() << "the file system of " << dir << " keeps no lists";
    ASSERT_EQ(e, 0) << std::strerror(e);
  }
  save_settings();
  ASSERT_TRUE(generate_script());
  EXPECT_TRUE(messages.empty());
  for (const fs::path& file : {ini(), script()}) {
    SCOPED_TRACE(file.string());
    EXPECT_EQ(acl_of(file), acl_written("user::rw-,group::r--,other::---"));
  }
}

TEST_F(PosixFiles, WhereTheListIsRefusedTheGroupGainsNoRight) {
  if (!share_both()) GTEST_SKIP() << "the file system of " << home.path() << " keeps no lists";
  // The writer in a child whose every attribute set is answered as by a file system that keeps
  // no lists; it makes native calls only, so the call's number alone names it.
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    sock_filter refuse_set[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fsetxattr, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{std::size(refuse_set), refuse_set};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
      ::_exit(2);
    save_settings();
    ::_exit(generate_script() && messages.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "this system filters no calls (seccomp)";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save failed or said something";
  for (const fs::path& file : {ini(), script()}) {
    SCOPED_TRACE(file.string());
    EXPECT_NE(test::read_file(file), "old\r\n");
    // The named user's write is lost with the list; the mask's write must not go to the group.
    EXPECT_EQ(stat_of(file).mode, 0640u);
    EXPECT_EQ(acl_of(file), acl_written("user::rw-,group::r--,other::---"));
  }
}

TEST_F(PosixFiles, ATemporaryIsKeptWhileItsWriterHoldsItAndGoesOnceNobodyDoes) {
  test::write_file(ini(), "old\r\n");  // their target is there: none is the last copy
  // Another run in the middle of its write: it holds its temporary locked.
  const fs::path live = home.path() / ".vsm-999999-00112233aabbccdd-TALVENKO.INI.tmp";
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
      home.path() / (".vsm-" + std::to_string(::getpid()) + "-0123456789abcdef-TALVENKO.INI.tmp");
  const fs::path reused =
      home.path() / (".vsm-" + std::to_string(writer) + "-fedcba9876543210-TALVENKO.INI.tmp");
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

// A link at either file's name, as a dotfiles or synced folder makes one: one the user made is
// written through, its end replaced in its own folder; any other is refused and told, and
// nothing moves.
TEST_F(PosixFiles, ALinkAtTheNameIsWrittenThroughOrRefusedAndStaysALink) {
  const fs::path real = home.path() / "real";
  const fs::path hops = home.path() / "hops";
  fs::create_directories(real / "folder");
  fs::create_directory(hops);
  const bool root = ::geteuid() == 0;
  const struct Case {
    const char* what;
    const char* link;      // what the link at the name says
    const char* chain;     // what hops/next says, when the name leads there
    const char8_t* told;   // the reason of the refusal; nullptr: written through to real/end
    bool foreign = false;  // the link's owner is another user (needs root to make)
  } cases[] = {
      {"a link the user made", "real/end", nullptr, nullptr},
      {"a chain of links", "hops/next", "../real/end", nullptr},
      {"a link to nothing", "real/nowhere", nullptr, u8"リンク先のファイルがありません"},
      {"a chain to nothing", "hops/next", "gone/end", u8"リンク先のファイルがありません"},
      {"a link to a folder", "real/folder", nullptr, u8"リンク先がフォルダです"},
      {"a loop of links", "hops/next", "next", u8"リンクが多すぎるか、循環しています"},
      {"another user's link", "real/end", nullptr,
       u8"ほかのユーザーが作ったリンクです。リンク先には書き込みません", true},
  };
  struct File {
    fs::path name;
    std::function<bool()> write;  // false: the program reports no success
  } const files[] = {
      {ini(),
       [] {
         save_settings();
         return true;
       }},
      {script(), [] { return generate_script(); }},
  };
  for (const Case& c : cases) {
    for (const File& f : files) {
      SCOPED_TRACE(std::string(c.what) + ", " + f.name.filename().string());
      if (c.foreign && !root) {
        std::printf("skipped: %s needs root to give a link another owner\n", c.what);
        continue;
      }
      messages.clear();
      fs::remove(f.name);
      fs::remove(hops / "next");
      test::write_file(real / "end", "old\r\n");
      ASSERT_EQ(::chmod((real / "end").c_str(), 0640), 0);
      // Relative to the name's folder, as ln -s makes them.
      const fs::path up = f.name.parent_path() == home.path() ? "" : "..";
      const fs::path says = up / c.link;
      fs::create_symlink(says, f.name);
      if (c.chain != nullptr) fs::create_symlink(c.chain, hops / "next");
      if (c.foreign) {
        ASSERT_EQ(::lchown(f.name.c_str(), 65534, 65534), 0);
      }
      const bool told_done = f.write();
      EXPECT_TRUE(fs::is_symlink(f.name));
      EXPECT_EQ(fs::read_symlink(f.name), says);
      for (const fs::path& dir : {home.path(), real, hops, nifterm}) {
        for (const auto& e : fs::directory_iterator(dir)) {
          EXPECT_NE(e.path().filename().string().rfind(".vsm-", 0), 0u) << e.path();
        }
      }
      EXPECT_TRUE(fs::is_empty(real / "folder"));
      if (c.told == nullptr) {
        EXPECT_TRUE(told_done);
        EXPECT_TRUE(messages.empty()) << platform::cp932_to_utf8_shown(messages[0]);
        EXPECT_NE(test::read_file(real / "end"), "old\r\n");
        EXPECT_EQ(stat_of(real / "end").mode, 0640u);
      } else {
        EXPECT_FALSE(told_done && f.name == script());
        EXPECT_EQ(test::read_file(real / "end"), "old\r\n");
        EXPECT_FALSE(fs::exists(real / "nowhere"));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(test::sj(u8"理由: ") + test::sj(c.told)), std::string::npos)
            << platform::cp932_to_utf8_shown(messages[0]);
      }
    }
  }
}

}  // namespace
