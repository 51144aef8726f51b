// What only a real Windows API can show: CP932 paths reaching the file system through the wide
// calls, the strictness of the code page conversions, and the ways a replacement can fail.

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../test_support.h"
#include "settings/text.h"

namespace fs = std::filesystem;

namespace {

std::string utf8(const std::string& cp932) { return platform::cp932_to_utf8(cp932).value(); }

// Goes through UTF-8 because a narrow path on Windows would be read in the process's code page,
// which need not be CP932.
fs::path native(const std::string& cp932) { return fs::u8path(utf8(cp932)); }

// Counts direct entries only; a result of 1 shows that AtomicFile left no temporary file beside
// the target.
std::size_t entries(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Holds `path` open for reading and writing but without delete sharing, as a virus scanner or
// an editor may, until release() or destruction.
class Holder {
 public:
  // Without FILE_SHARE_DELETE Windows refuses to replace or delete the file while this handle is
  // open, yet others may still read and write it.
  explicit Holder(const fs::path& path)
      : handle_(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Holder() { release(); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool holding() const { return handle_ != INVALID_HANDLE_VALUE; }
  // May be called repeatedly: the handle is reset after closing, so the destructor does nothing
  // after an explicit release.
  void release() {
    if (holding()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// Both ソ and 表 have 0x5C, the backslash, as their second byte. The third row is the hard one: the
// last 0x5C belongs to 表, and a cut by bytes would take the whole name for a folder.
TEST(PathCut, DoubleByteCharactersEndingIn5CStayWholeOnRealPaths) {
  test::TempDir home;
  const std::string base = home.dir();  // C:\...\vsm-test-N\ in CP932
  ASSERT_EQ(base.substr(1, 2), ":\\");
  fs::create_directories(home.path() / fs::u8path(u8"ソフト") / fs::u8path(u8"表計算"));
  fs::create_directories(home.path() / fs::u8path(u8"表"));
  const struct {
    std::string file;       // the chosen file, as the file dialog hands it over
    std::string directory;  // what the cut must leave
  } cases[] = {
      {base + test::sj(u8"ソフト\\表計算\\nifterm.exe"), base + test::sj(u8"ソフト\\表計算\\")},
      {base + test::sj(u8"表\\nifterm.exe"), base + test::sj(u8"表\\")},
      {base + test::sj(u8"ソフト\\表"), base + test::sj(u8"ソフト\\")},
  };
  for (const auto& c : cases) {
    test::write_file(native(c.file), "");
    const std::string dir = directory_part(c.file, '\\');
    EXPECT_EQ(dir, c.directory) << utf8(c.file);
    EXPECT_TRUE(fs::is_directory(native(dir))) << utf8(dir);
    EXPECT_TRUE(platform::file_exists(c.file)) << utf8(c.file);
  }
  EXPECT_EQ(directory_part("C:\\nifterm.exe", '\\'), "C:\\");
  EXPECT_EQ(directory_part("nifterm.exe", '\\'), "");
}

// The last byte is 0x5C but belongs to 表, so a test of that byte alone would leave the separator
// out and name a file ソ表TALVENKO.INI next to the folder.
TEST(PathCut, ProgramDirectoryEndingIn5CGetsItsOwnBackslash) {
  test::CoreFixture core;
  const fs::path program = core.home.path() / fs::u8path(u8"ソ表");
  fs::create_directory(program);
  const std::string dir = core.home.dir() + test::sj(u8"ソ表");  // last byte 0x5C
  set_app_dir(dir);
  EXPECT_EQ(app_dir, dir + "\\");
  EXPECT_EQ(ini_path, dir + "\\TALVENKO.INI");
  Settings.script_name = test::sj(u8"表");
  save_settings();
  EXPECT_TRUE(core.messages.empty());
  ASSERT_TRUE(fs::exists(program / "TALVENKO.INI"));
  // Cleared so that the value checked below can only come from the file just saved.
  Settings.script_name.clear();
  load_settings();
  EXPECT_EQ(Settings.script_name, test::sj(u8"表"));
}

TEST(Cp932, ConversionsAreStrictBothWays) {
  // Without WC_NO_BEST_FIT_CHARS these would come out as look-alikes ("e" and "―").
  EXPECT_FALSE(platform::utf8_to_cp932("\xC3\xA9"));      // é
  EXPECT_FALSE(platform::utf8_to_cp932("\xE2\x80\x94"));  // EM DASH
  EXPECT_EQ(platform::utf8_to_cp932("～"), std::string("\x81\x60"));
  EXPECT_EQ(platform::cp932_to_utf8("\x81\x60"), std::string("～"));
  EXPECT_EQ(platform::cp932_to_utf8("\x83\x5C\x95\x5C\\"), std::string("ソ表\\"));
  EXPECT_FALSE(platform::cp932_to_utf8("\x83"));          // a lead byte alone
  EXPECT_FALSE(platform::cp932_to_utf8("\x85\x40"));      // an unassigned pair
  EXPECT_FALSE(platform::utf8_to_cp932("\xED\xA0\x80"));  // a lone surrogate
}

// Wine keeps no access lists of its own: it makes one up from the Unix mode bits.
bool under_wine() {
  // Wine's ntdll exports this function and Windows' own does not. ntdll is loaded in every
  // process, so the module handle can be had without loading it.
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(AtomicFile, NewFilesAreForTheOwnerAlone) {
  if (under_wine()) GTEST_SKIP() << "Wine does not store a file's access list";
  test::TempDir dir;
  platform::AtomicFile out(dir.dir() + "t.txt");
  out.write_line("x");
  ASSERT_TRUE(out.commit());
  // dacl will point into the block behind sd, so only sd is freed, and only after the entry has
  // been compared.
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  const std::wstring path = (dir.path() / "t.txt").wstring();
  ASSERT_EQ(::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &dacl, nullptr, &sd),
            static_cast<DWORD>(ERROR_SUCCESS));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(::GetSecurityDescriptorControl(sd, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED);  // nothing inherited from the folder
  // A null list would mean the opposite of an empty one: full access for everyone.
  ASSERT_NE(dacl, nullptr);
  ASSERT_EQ(dacl->AceCount, 1);
  void* ace = nullptr;
  ASSERT_TRUE(::GetAce(dacl, 0, &ace));
  auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  HANDLE token = nullptr;
  ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
  // Holds the TOKEN_USER and, behind it, the SID that its pointer refers to, so the buffer must
  // outlive the comparison.
  unsigned char info[512];
  DWORD size = 0;
  ASSERT_TRUE(::GetTokenInformation(token, TokenUser, info, sizeof info, &size));
  ::CloseHandle(token);
  // SidStart is the first word of a SID stored inside the entry, so its address is the SID itself.
  EXPECT_TRUE(::EqualSid(&allowed->SidStart, reinterpret_cast<TOKEN_USER*>(info)->User.Sid));
  ::LocalFree(sd);
}

TEST(AtomicFile, ReadOnlyTargetIsToldAndKept) {
  test::TempDir dir;
  const fs::path target = dir.path() / "t.txt";
  test::write_file(target, "old");
  ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  platform::AtomicFile out(dir.dir() + "t.txt");
  out.write_line("new");
  EXPECT_FALSE(out.commit());
  // The refusal gets a code of its own, not a bare access denial, so that the user can be told the
  // file is read-only.
  EXPECT_EQ(out.error(), ERROR_FILE_READ_ONLY);
  EXPECT_EQ(
      platform::describe_error(out.error()).rfind(test::sj(u8"読み取り専用のファイルです"), 0), 0u);
  ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(test::read_file(target), "old");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, TargetHeldOpenFailsAfterTheRetriesAndStaysWhole) {
  test::TempDir dir;
  const fs::path target = dir.path() / "t.txt";
  test::write_file(target, "old");
  Holder holder(target);
  ASSERT_TRUE(holder.holding());
  platform::AtomicFile out(dir.dir() + "t.txt");
  out.write_line("new");
  EXPECT_FALSE(out.commit());
  // Either code is accepted for a file that is open elsewhere, and the text for both mentions
  // other programs.
  EXPECT_TRUE(out.error() == ERROR_ACCESS_DENIED || out.error() == ERROR_SHARING_VIOLATION)
      << out.error();
  EXPECT_NE(platform::describe_error(out.error()).find(test::sj(u8"ほかのプログラム")),
            std::string::npos);
  holder.release();
  EXPECT_EQ(test::read_file(target), "old");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFile, TargetHeldBrieflyIsReplacedOnALaterTry) {
  test::TempDir dir;
  const fs::path target = dir.path() / "t.txt";
  test::write_file(target, "old");
  Holder holder(target);
  ASSERT_TRUE(holder.holding());
  platform::AtomicFile out(dir.dir() + "t.txt");
  out.write_line("new");
  // Let go well inside the retry window, as a scanner finishing with the file would.
  std::thread scanner([&] {
    // commit() must still be retrying when the handle goes after these 15 ms; a single try at the
    // start would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    holder.release();
  });
  const bool committed = out.commit();
  // Joined before anything else: a std::thread destroyed while joinable ends the process, and the
  // join also makes sure that the handle is closed before the file is read.
  scanner.join();
  EXPECT_TRUE(committed) << platform::cp932_to_utf8(platform::describe_error(out.error())).value();
  EXPECT_EQ(test::read_file(target), "new\r\n");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(Errors, AreWin32CodesToldInJapaneseWithTheSystemsWords) {
  test::TempDir dir;
  // The folder is missing, not just the file, so both classes report a path error as soon as they
  // are constructed.
  const std::string missing = dir.dir() + "no-such-dir\\t.txt";
  platform::LineReader in(missing);
  EXPECT_EQ(in.error(), ERROR_PATH_NOT_FOUND);
  platform::AtomicFile out(missing);
  EXPECT_EQ(out.error(), ERROR_PATH_NOT_FOUND);

  const struct {
    int code;
    const char8_t* japanese;
    bool known_everywhere;  // Wine has no words for some codes that Windows explains
  } cases[] = {
      {ERROR_PATH_NOT_FOUND, u8"フォルダが見つかりません", true},
      {ERROR_DISK_FULL, u8"ディスクの空き容量が足りません", true},
      {ERROR_ACCESS_DENIED, u8"書き込む権限がないか、ほかのプログラムがファイルを使用中です", true},
      {ERROR_SHARING_VIOLATION, u8"ほかのプログラムがファイルを使用中です", true},
      {ERROR_INVALID_NAME, u8"ファイル名またはパスが正しくありません", true},
      {ERROR_FILE_READ_ONLY, u8"読み取り専用のファイルです", false},
      {ERROR_NO_UNICODE_TRANSLATION, u8"パスに使えない文字が含まれています", false},
  };
  for (const auto& c : cases) {
    const std::string text = platform::describe_error(c.code);
    const std::string prefix = test::sj(c.japanese) + " (";
    // rfind with position 0 can match only at the start, so this is a test for a prefix. The text
    // is the program's own Japanese words, then the system's in brackets.
    EXPECT_EQ(text.rfind(prefix, 0), 0u) << c.code << ": " << utf8(text);
    EXPECT_GT(text.size(), prefix.size() + 2) << c.code;
    EXPECT_EQ(text.back(), ')');
    if (c.known_everywhere) {  // the system's own words follow, not the bare number
      EXPECT_EQ(text.find("(error "), std::string::npos) << c.code << ": " << utf8(text);
    }
  }
  // A code for which the system has no words falls back to the number in decimal: 0x2345678 is
  // 36984440.
  EXPECT_EQ(platform::describe_error(0x2345678),
            test::sj(u8"システムエラーが発生しました") + " (error 36984440)");
}

TEST(Files, PathsThatAreNoCp932TextAreRefused) {
  // 0x83 opens a double-byte character whose second byte never comes, so the path has no wide
  // form; the two classes must say so instead of reporting a missing file.
  const std::string broken = "C:\\\x83";  // ends inside a character
  EXPECT_FALSE(platform::file_exists(broken));
  platform::AtomicFile out(broken);
  EXPECT_EQ(out.error(), ERROR_NO_UNICODE_TRANSLATION);
  platform::LineReader in(broken);
  EXPECT_EQ(in.error(), ERROR_NO_UNICODE_TRANSLATION);
}

}  // namespace
