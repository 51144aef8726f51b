// What only a real Windows API can show: CP932 paths reaching the file system through the wide
// calls, the strictness of the code page conversions, and the ways a replacement can fail.

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../test_support.h"
#include "platform/atomic_file.h"
#include "platform/fault.h"
#include "platform/lookup.h"
#include "platform/os.h"
#include "platform/text_file.h"
#include "settings/text.h"

namespace fs = std::filesystem;

namespace platform::os::detail {
void PrintTo(const SecurityCall& call, std::ostream* out) {
  char what[16];
  std::snprintf(what, sizeof what, "%08lx", call.what);
  *out << what << ' ' << fs::path(call.sddl).string();
}
}  // namespace platform::os::detail

namespace {

std::string utf8(const std::string& cp932) { return platform::cp932_to_utf8(cp932).value(); }

fs::path native(const std::string& cp932) { return fs::u8path(utf8(cp932)); }

std::size_t entries(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Holds `path` open for reading and writing but without delete sharing, as a virus scanner or
// an editor may, until release() or destruction.
class Holder {
 public:
  explicit Holder(const fs::path& path)
      : handle_(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Holder() { release(); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool holding() const { return handle_ != INVALID_HANDLE_VALUE; }
  void release() {
    if (holding()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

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
  Settings.script_name.clear();
  load_settings();
  EXPECT_EQ(Settings.script_name, test::sj(u8"表"));
}

TEST(Cp932, ConversionsAreStrictBothWays) {
  // Without WC_NO_BEST_FIT_CHARS these would come out as look-alikes ("e" and "―").
  EXPECT_FALSE(platform::utf8_to_cp932("\xC3\xA9"));      // é
  EXPECT_FALSE(platform::utf8_to_cp932("\xE2\x80\x94"));  // EM DASH
  EXPECT_FALSE(platform::utf8_to_cp932("\xEF\xA3\xB0"));  // U+F8F0: one byte, not read back
  EXPECT_EQ(platform::utf8_to_cp932("～"), std::string("\x81\x60"));
  EXPECT_EQ(platform::cp932_to_utf8("\x81\x60"), std::string("～"));
  EXPECT_EQ(platform::cp932_to_utf8("\x83\x5C\x95\x5C\\"), std::string("ソ表\\"));
  EXPECT_FALSE(platform::cp932_to_utf8("\x83"));          // a lead byte alone
  EXPECT_FALSE(platform::cp932_to_utf8("\x85\x40"));      // an unassigned pair
  EXPECT_FALSE(platform::utf8_to_cp932("\xED\xA0\x80"));  // a lone surrogate
}

bool under_wine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The running user's SID as SDDL text.
std::wstring user_sid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  unsigned char info[512];
  DWORD size = 0;
  wchar_t* sid = nullptr;
  std::wstring text;
  if (::GetTokenInformation(token, TokenUser, info, sizeof info, &size) &&
      ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(info)->User.Sid, &sid)) {
    text = sid;
    ::LocalFree(sid);
  }
  ::CloseHandle(token);
  return text;
}

// A file's access list as SDDL text ("D:P(A;;FA;;;S-...)..."), with "P" when it is protected.
std::wstring access_list(const fs::path& file) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (::GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS) {
    return L"?";
  }
  wchar_t* text = nullptr;
  std::wstring result = L"?";
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(
          sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    result = text;
    ::LocalFree(text);
  }
  ::LocalFree(sd);
  return result;
}

bool set_access_list(const fs::path& file, const std::wstring& sddl) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd,
                                                              nullptr)) {
    return false;
  }
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  bool ok = ::GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) &&
            ::GetSecurityDescriptorControl(sd, &control, &revision);
  if (ok) {
    const SECURITY_INFORMATION protection = (control & SE_DACL_PROTECTED)
                                                ? PROTECTED_DACL_SECURITY_INFORMATION
                                                : UNPROTECTED_DACL_SECURITY_INFORMATION;
    std::wstring name = file.wstring();
    ok =
        ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | protection,
                                nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
  }
  ::LocalFree(sd);
  return ok;
}

// Whether the file system under `dir` keeps an access list as it is given. NTFS does; Wine 8
// keeps none (it makes one up from the Unix mode bits, adding SYSTEM and dropping protection),
// Wine Staging keeps them in the user.wine.sd extended attribute where user attributes work.
bool keeps_access_lists(const fs::path& dir) {
  const fs::path probe = dir / "acl-probe";
  test::write_file(probe, "");
  const std::wstring given = L"D:P(A;;FA;;;" + user_sid() + L")(A;;FR;;;BU)";
  const bool kept = set_access_list(probe, given) && access_list(probe) == given;
  fs::remove(probe);
  return kept;
}

constexpr const char* kNoAccessLists =
    "this file system keeps no access lists as given (Wine 8 derives them from the Unix mode "
    "bits whether or not user extended attributes work; NTFS, or Wine Staging's user.wine.sd, "
    "keeps them)";

// As a user's profile: the user, SYSTEM and the Administrators, every right but running the
// file; nothing inherited. (Under Wine the Windows check holds the Unix mode instead.)
TEST(AtomicFile, NewFilesAreForTheOwnerAlone) {
  test::TempDir dir;
  if (!keeps_access_lists(dir.path())) GTEST_SKIP() << kNoAccessLists;
  platform::AtomicFile out(dir.dir() + "t.txt");
  out.write_line("x");
  ASSERT_TRUE(out.commit());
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
  ASSERT_NE(dacl, nullptr);
  const std::wstring sids[] = {L"S-1-5-18", L"S-1-5-32-544", user_sid()};
  ASSERT_EQ(dacl->AceCount, std::size(sids));
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, i, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(allowed->Mask, static_cast<DWORD>(FILE_ALL_ACCESS & ~FILE_EXECUTE));
    wchar_t* text = nullptr;
    ASSERT_TRUE(::ConvertSidToStringSidW(&allowed->SidStart, &text));
    EXPECT_EQ(std::wstring(text), sids[i]) << "entry " << i;
    ::LocalFree(text);
  }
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
  EXPECT_TRUE(out.error() == ERROR_ACCESS_DENIED || out.error() == ERROR_SHARING_VIOLATION)
      << out.error();
  EXPECT_NE(platform::describe_error(out.error()).find(test::sj(u8"ほかのプログラム")),
            std::string::npos);
  holder.release();
  EXPECT_EQ(test::read_file(target), "old");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(Errors, AreWin32CodesToldInJapaneseWithTheSystemsWords) {
  test::TempDir dir;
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
      {ERROR_FILENAME_EXCED_RANGE, u8"ファイル名またはパスが長すぎます", true},
      {platform::kErrors.other_file, u8"別のファイルの短い名前（8.3 形式）と同じ名前です", true},
      {ERROR_FILE_READ_ONLY, u8"読み取り専用のファイルです", false},
      {ERROR_NO_UNICODE_TRANSLATION, u8"パスに使えない文字が含まれています", false},
  };
  for (const auto& c : cases) {
    const std::string text = platform::describe_error(c.code);
    const std::string words = test::sj(c.japanese);
    SCOPED_TRACE(std::to_string(c.code) + ": " + utf8(text));
    EXPECT_EQ(text.rfind(words, 0), 0u);
    if (text.size() > words.size()) {  // the system's own words, in brackets
      EXPECT_EQ(text.substr(words.size(), 2), " (");
      EXPECT_GT(text.size(), words.size() + 3);
      EXPECT_EQ(text.back(), ')');
    } else {
      EXPECT_FALSE(c.known_everywhere) << "the system's words are missing";
    }
    EXPECT_EQ(text.find("error "), std::string::npos) << "a bare number instead of words";
  }
  // Without words of the system's, the program's stand alone.
  EXPECT_EQ(platform::describe_error(0x2345678), test::sj(u8"システムエラーが発生しました"));
  // A read is told as one: access denied there is no matter of writing.
  EXPECT_EQ(platform::describe_error(ERROR_ACCESS_DENIED, platform::Access::read)
                .rfind(test::sj(u8"読み込む権限がありません"), 0),
            0u);
}

TEST(Files, PathsThatAreNoCp932TextAreRefused) {
  const std::string broken = "C:\\\x83";  // ends inside a character
  EXPECT_FALSE(platform::file_exists(broken));
  platform::AtomicFile out(broken);
  EXPECT_EQ(out.error(), ERROR_NO_UNICODE_TRANSLATION);
  platform::LineReader in(broken);
  EXPECT_EQ(in.error(), ERROR_NO_UNICODE_TRANSLATION);
}

// Saves `name` in `dir` through the atomic writer, which then sweeps the folder's temporaries.
bool save(const std::string& dir, const std::string& name, std::string_view text = "x") {
  platform::AtomicFile out(dir + name);
  out.write_line(text);
  return out.commit();
}

// The names in `dir`, asked in the "\\?\" form, which any length of path takes.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW((L"\\\\?\\" + dir.wstring() + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return {"?"};
  do {
    const std::wstring_view name(found.cFileName);
    if (name != L"." && name != L"..") names.insert(fs::path(name).string());
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  return names;
}

TEST(Temporaries, OnlyAHeldOneSurvivesASaveAndItGoesOnceLetGo) {
  // Wine gives the first process of every session the same id, so a killed run's temporary may
  // carry the id of the run that sweeps: only whether someone holds it may count.
  test::TempDir dir;
  const std::string id = std::to_string(::GetCurrentProcessId());
  const std::string killed = ".vsm-" + id + "-0123456789abcdef-TALVENKO.INI.tmp";
  const std::string scanned = ".vsm-" + id + "-1111111111111111-TALVENKO.INI.tmp";
  const std::string writing = ".vsm-" + id + "-2222222222222222-osterlin.lsc.tmp";
  // Their target is there, so that none of them may be its last copy.
  test::write_file(dir.path() / "TALVENKO.INI", "earlier\r\n");
  // A killed run's, with the ID and password in it, held by nobody.
  test::write_file(dir.path() / killed, "AB123456 secret");
  // Held open by another program, without delete sharing.
  test::write_file(dir.path() / scanned, "half written");
  Holder holder(dir.path() / scanned);
  ASSERT_TRUE(holder.holding());
  // A writer between the close of its handle and its rename: only its hold marks it.
  std::intptr_t handle = -1;
  std::intptr_t hold = -1;
  ASSERT_EQ(platform::os::create_exclusive(dir.dir() + writing, handle, hold), 0);
  std::size_t written = 0;
  ASSERT_EQ(platform::os::write_some(handle, "whole", written), 0);
  ASSERT_EQ(written, 5u);
  ASSERT_EQ(platform::os::close(handle), 0);

  ASSERT_TRUE(save(dir.dir(), "TALVENKO.INI"));
  EXPECT_FALSE(fs::exists(dir.path() / killed));
  EXPECT_TRUE(fs::exists(dir.path() / scanned));
  EXPECT_TRUE(fs::exists(dir.path() / writing));
  // The writer goes on as if nobody had swept.
  EXPECT_EQ(platform::os::replace(hold, dir.dir() + writing, dir.dir() + "osterlin.lsc"), 0);
  platform::os::release(hold);
  EXPECT_EQ(test::read_file(dir.path() / "osterlin.lsc"), "whole");

  holder.release();
  ASSERT_TRUE(save(dir.dir(), "TALVENKO.INI"));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"TALVENKO.INI", "osterlin.lsc"}));
}

// Opens `path` for reading as another program would, sharing everything.
HANDLE open_shared(const fs::path& path) {
  return ::CreateFileW(path.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Whether a DeleteFileW of `path` fails with a sharing violation, the sign that a writer holds
// it; the file stays either way.
bool delete_refused_as_held(const fs::path& path) {
  if (::DeleteFileW(path.c_str())) return false;
  return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

TEST(Temporaries, AHeldOneCanBeReadByOthersButNotDeleted) {
  // Another copy starting while this one saves must be able to read TALVENKO.INI at once, both
  // while the temporary is written and after its rename until the hold is let go; the sweep's
  // delete must still fail on it.
  test::TempDir dir;
  {
    platform::AtomicFile out(dir.dir() + "TALVENKO.INI");
    out.write_line("new");
    ASSERT_EQ(out.error(), 0);
    const std::set<std::string> names = names_in(dir.path());
    ASSERT_EQ(names.size(), 1u);
    const fs::path temp = dir.path() / *names.begin();
    ASSERT_TRUE(names.begin()->starts_with(".vsm-")) << *names.begin();
    HANDLE reader = open_shared(temp);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE) << ::GetLastError();
    if (reader != INVALID_HANDLE_VALUE) ::CloseHandle(reader);
    EXPECT_TRUE(delete_refused_as_held(temp));
    EXPECT_TRUE(fs::exists(temp));
    ASSERT_TRUE(out.commit());
  }
  EXPECT_EQ(test::read_file(dir.path() / "TALVENKO.INI"), "new\r\n");

  // Between the rename and the release, reached through the primitives in the writer's order.
  const std::string temp = dir.dir() + ".vsm-1-3333333333333333.tmp";
  std::intptr_t handle = -1;
  std::intptr_t hold = -1;
  ASSERT_EQ(platform::os::create_exclusive(temp, handle, hold), 0);
  std::size_t written = 0;
  ASSERT_EQ(platform::os::write_some(handle, "renamed\r\n", written), 0);
  ASSERT_EQ(platform::os::close(handle), 0);
  ASSERT_EQ(platform::os::replace(hold, temp, dir.dir() + "TALVENKO.INI"), 0);
  const fs::path target = dir.path() / "TALVENKO.INI";
  HANDLE reader = open_shared(target);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE) << ::GetLastError();
  if (reader != INVALID_HANDLE_VALUE) ::CloseHandle(reader);
  platform::LineReader in(dir.dir() + "TALVENKO.INI");
  std::string line;
  EXPECT_TRUE(in.next(line));
  EXPECT_EQ(in.error(), 0);
  EXPECT_EQ(line, "renamed");
  EXPECT_TRUE(delete_refused_as_held(target));
  platform::os::release(hold);
  EXPECT_EQ(test::read_file(target), "renamed\r\n");
}

TEST(SettingsFile, OneHeldWithoutSharingForAMomentIsReadOnceLetGo) {
  // As another program may hold it: an editor saving, a virus scanner, an older copy of this
  // program. The read waits a little for it rather than running on the defaults.
  test::CoreFixture core;
  Settings.nifty_id = "AB123456";
  Settings.nifty_password = "secret";
  Settings.script_name = "held";
  save_settings();
  ASSERT_TRUE(core.messages.empty());
  const SettingsRecord saved = Settings;
  Settings = SettingsRecord{};

  const fs::path ini = core.home.path() / "TALVENKO.INI";
  HANDLE held = ::CreateFileW(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE) << ::GetLastError();
  HANDLE probe = open_shared(ini);
  EXPECT_EQ(probe, INVALID_HANDLE_VALUE);  // the hold is in force when the load starts
  if (probe != INVALID_HANDLE_VALUE) ::CloseHandle(probe);
  std::thread letting_go([held] {
    ::Sleep(100);
    ::CloseHandle(held);
  });
  load_settings();
  letting_go.join();
  EXPECT_TRUE(core.messages.empty()) << utf8(core.messages.empty() ? "" : core.messages[0]);
  EXPECT_EQ(Settings.nifty_id, "AB123456");
  EXPECT_EQ(Settings.nifty_password, "secret");
  EXPECT_EQ(Settings.script_name, "held");
  EXPECT_TRUE(Settings == saved);

  // A lock on the file's bytes, as a program that shares the file but guards its writes takes
  // one, fails the read itself with a lock violation. Wine does not hold a read to another
  // handle's lock, so the system's answer comes through the fault seam: tried again, and the
  // whole file read.
  for (const DWORD answer : {ERROR_LOCK_VIOLATION, ERROR_SHARING_VIOLATION}) {
    Settings = SettingsRecord{};
    platform::fault::inject({platform::fault::Call::read, 1, static_cast<int>(answer), false, 3});
    load_settings();
    platform::fault::clear();
    EXPECT_TRUE(core.messages.empty()) << utf8(core.messages.empty() ? "" : core.messages[0]);
    EXPECT_TRUE(Settings == saved) << answer;
  }

  // A hold that outlasts the tries is still told, with its reason.
  held = ::CreateFileW(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE) << ::GetLastError();
  Settings = SettingsRecord{};
  load_settings();
  ::CloseHandle(held);
  ASSERT_EQ(core.messages.size(), 1u);
  EXPECT_NE(core.messages[0].find(test::reason_words(&platform::ErrorCodes::in_use)),
            std::string::npos)
      << utf8(core.messages[0]);
  EXPECT_EQ(Settings.nifty_id, "");
}

// The final name of the 8.3 alias that the system gave `file`, or empty.
std::wstring short_name_of(const fs::path& file) {
  wchar_t buffer[MAX_PATH];
  const DWORD n = ::GetShortPathNameW(file.c_str(), buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return fs::path(std::wstring(buffer, n)).filename().wstring();
}

TEST(AtomicFile, ANameThatIsAnotherFilesShortNameIsRefused) {
  test::TempDir dir;
  const fs::path other = dir.path() / "osterlinlongname.lsc";
  test::write_file(other, "long\r\n");
  const std::wstring alias = short_name_of(other);
  if (alias.empty() ||
      ::CompareStringOrdinal(alias.c_str(), -1, L"osterlinlongname.lsc", -1, TRUE) == CSTR_EQUAL) {
    GTEST_SKIP() << "this volume gives no 8.3 names";
  }
  std::string lower = fs::path(alias).string();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const struct {
    std::string name;
    bool refused;
  } cases[] = {
      {fs::path(alias).string(), true},
      {lower, true},
      {"OSTERLINLONGNAME.LSC", false},  // its own name in other letters is the same file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::AtomicFile out(dir.dir() + c.name);
    if (c.refused) {
      EXPECT_EQ(out.error(), platform::kErrors.other_file);
    }
    out.write_line("new");
    EXPECT_EQ(out.commit(), !c.refused);
    if (c.refused) {
      EXPECT_EQ(platform::describe_error(out.error())
                    .rfind(test::sj(u8"別のファイルの短い名前（8.3 形式）と同じ名前です"), 0),
                0u);
    }
    EXPECT_EQ(test::read_file(other), c.refused ? "long\r\n" : "new\r\n");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"osterlinlongname.lsc"}));
  }
}

TEST(AtomicFile, AReplacedFileKeepsItsAttributes) {
  test::TempDir dir;
  constexpr DWORD kShown = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;
  const struct {
    const char* name;
    DWORD attributes;
  } cases[] = {
      {"TALVENKO.INI", FILE_ATTRIBUTE_HIDDEN},
      {"osterlin.lsc", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
      {"plain.lsc", FILE_ATTRIBUTE_NORMAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = dir.path() / c.name;
    test::write_file(target, "old");
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), c.attributes));
    ASSERT_EQ(::GetFileAttributesW(target.c_str()) & kShown, c.attributes & kShown);
    ASSERT_TRUE(save(dir.dir(), c.name, "new"));
    EXPECT_EQ(test::read_file(target), "new\r\n");
    EXPECT_EQ(::GetFileAttributesW(target.c_str()) & kShown, c.attributes & kShown);
  }
  EXPECT_EQ(entries(dir.path()), 3u);
}

// Whether an access-allowed entry of the file's list gives anyone but this user and the system
// the right to write the file.
bool others_may_write(const fs::path& file) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (::GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS) {
    return true;
  }
  PSID me = nullptr;
  ::ConvertStringSidToSidW(user_sid().c_str(), &me);
  unsigned char system[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof system;
  ::CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &size);
  bool found = dacl == nullptr;  // no list at all lets everybody in
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount && !found; ++i) {
    void* ace = nullptr;
    if (!::GetAce(dacl, i, &ace)) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    const PSID who = &allowed->SidStart;
    found = allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
            (allowed->Mask & (FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE)) != 0 &&
            !(me != nullptr && ::EqualSid(who, me)) && !::EqualSid(who, system);
  }
  if (me != nullptr) ::LocalFree(me);
  ::LocalFree(sd);
  return found;
}

// Whether an access-allowed entry of the file's list gives Everyone `rights`.
bool everyone_may(const fs::path& file, DWORD rights) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (::GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS) {
    return false;
  }
  unsigned char world[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof world;
  bool found = false;
  if (dacl != nullptr && ::CreateWellKnownSid(WinWorldSid, nullptr, world, &size)) {
    for (DWORD i = 0; i < dacl->AceCount && !found; ++i) {
      void* ace = nullptr;
      if (!::GetAce(dacl, i, &ace)) continue;
      auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
      found = allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
              ::EqualSid(&allowed->SidStart, world) && (allowed->Mask & rights) == rights;
    }
  }
  ::LocalFree(sd);
  return found;
}

TEST(AtomicFile, AReplacedFileKeepsItsAccessList) {
  test::TempDir dir;
  // Where lists are kept as given, the replaced file's must be the same list. Wine 8 keeps none
  // and maps a list set back onto wider mode bits, so there the file must at least give
  // nobody else the right to write it.
  const bool kept_as_given = keeps_access_lists(dir.path());
  const std::wstring me = user_sid();
  ASSERT_FALSE(me.empty());
  const std::wstring lists[] = {
      L"D:P(A;;FA;;;" + me + L")(A;;FR;;;WD)",  // protected from inheritance
      L"D:(A;;FA;;;" + me + L")(A;;FR;;;WD)",
  };
  for (const std::wstring& list : lists) {
    SCOPED_TRACE(fs::path(list).string());
    const fs::path target = dir.path() / "TALVENKO.INI";
    test::write_file(target, "old");
    ASSERT_TRUE(set_access_list(target, list));
    const std::wstring before = access_list(target);
    ASSERT_TRUE(everyone_may(target, FILE_READ_DATA));
    ASSERT_TRUE(save(dir.dir(), "TALVENKO.INI", "new"));
    EXPECT_EQ(test::read_file(target), "new\r\n");
    if (kept_as_given) {
      EXPECT_TRUE(everyone_may(target, FILE_READ_DATA));
      EXPECT_EQ(fs::path(access_list(target)).string(), fs::path(before).string());
    }
    EXPECT_FALSE(others_may_write(target));
  }
  if (!kept_as_given)
    std::printf("note: only the refusal of others' writing checked: %s\n", kNoAccessLists);
}

// What `what` names of a file's descriptor, as SDDL text: "D:...", "G:..." or "O:...".
std::wstring descriptor_text(const fs::path& file, SECURITY_INFORMATION what) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (::GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, what, nullptr, nullptr, nullptr,
                              nullptr, &sd) != ERROR_SUCCESS) {
    return L"?";
  }
  std::wstring result = L"?";
  wchar_t* text = nullptr;
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1, what, &text,
                                                             nullptr)) {
    result = text;
    ::LocalFree(text);
  }
  ::LocalFree(sd);
  return result;
}

using platform::os::detail::SecurityCall;

constexpr unsigned long kProtectedList =
    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
constexpr unsigned long kInheritingList =
    DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION;

TEST(AtomicFile, TheSecurityCallsGiveTheListWithItsProtectionThenGroupThenOwner) {
  const std::wstring me = user_sid();
  ASSERT_FALSE(me.empty());
  const std::wstring list = L"(A;;FA;;;" + me + L")(A;;FR;;;WD)";
  const struct {
    std::wstring descriptor;
    std::vector<SecurityCall> calls;
  } cases[] = {
      {L"O:" + me + L"G:BUD:P" + list,
       {{kProtectedList, L"D:P" + list},
        {GROUP_SECURITY_INFORMATION, L"G:BU"},
        {OWNER_SECURITY_INFORMATION, L"O:" + me}}},
      {L"O:BAG:SYD:" + list,
       {{kInheritingList, L"D:" + list},
        {GROUP_SECURITY_INFORMATION, L"G:SY"},
        {OWNER_SECURITY_INFORMATION, L"O:BA"}}},
      {L"D:P" + list, {{kProtectedList, L"D:P" + list}}},
      // No list at all: nothing is set in its place, since a null list would let everybody in.
      {L"O:BAG:SY", {{GROUP_SECURITY_INFORMATION, L"G:SY"}, {OWNER_SECURITY_INFORMATION, L"O:BA"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fs::path(c.descriptor).string());
    const auto calls = platform::os::detail::security_calls(c.descriptor);
    EXPECT_EQ(calls, c.calls);
  }
}

// Wine keeps no access list to copy, so the copy is seen through the recorder: where the file
// system keeps lists as given, the replaced file's own descriptor is what the calls set; where it
// keeps none, nothing is set.
TEST(AtomicFile, AReplacedFileIsGivenItsTargetsDescriptorWhereListsAreKept) {
  // Copied on Windows; never under Wine, where a list set back would widen the Unix mode.
  EXPECT_EQ(platform::os::detail::lists_kept_as_given(), !under_wine());
  test::TempDir dir;
  const fs::path target = dir.path() / "TALVENKO.INI";
  test::write_file(target, "old");
  ASSERT_TRUE(set_access_list(target, L"D:(A;;FA;;;" + user_sid() + L")(A;;FR;;;WD)"));
  const std::wstring list = descriptor_text(target, DACL_SECURITY_INFORMATION);
  const std::wstring group = descriptor_text(target, GROUP_SECURITY_INFORMATION);
  const std::wstring owner = descriptor_text(target, OWNER_SECURITY_INFORMATION);
  ASSERT_EQ(list.rfind(L"D:", 0), 0u);
  ASSERT_EQ(group.rfind(L"G:", 0), 0u);
  ASSERT_EQ(owner.rfind(L"O:", 0), 0u);
  // The list as SetSecurityInfo is given it: its entries, and "P" when it is protected.
  const std::wstring flags = list.substr(2, list.find(L'(') - 2);
  const bool is_protected = flags.find(L'P') != std::wstring::npos;
  const SecurityCall list_call{
      is_protected ? kProtectedList : kInheritingList,
      L"D:" + std::wstring(is_protected ? L"P" : L"") + list.substr(list.find(L'('))};
  for (const bool lists_kept : {true, false}) {
    SCOPED_TRACE(lists_kept ? "lists kept" : "no lists kept");
    std::vector<SecurityCall> calls;
    platform::os::detail::record_security(&calls, lists_kept);
    const bool saved = save(dir.dir(), "TALVENKO.INI", "new");
    platform::os::detail::record_security(nullptr, false);
    ASSERT_TRUE(saved);
    EXPECT_EQ(test::read_file(target), "new\r\n");
    const std::vector<SecurityCall> want =
        lists_kept ? std::vector<SecurityCall>{list_call,
                                               {GROUP_SECURITY_INFORMATION, group},
                                               {OWNER_SECURITY_INFORMATION, owner}}
                   : std::vector<SecurityCall>{};
    EXPECT_EQ(calls, want);
  }
}

// Windows without the long-path switch refuses a path of MAX_PATH characters or more unless it
// is in the "\\?\" form; Wine takes any length. While one of these lives, the file calls that
// this executable imports (the platform layer's among them) have that limit.
class WindowsPathLimit final {
 public:
  WindowsPathLimit() {
    auto* base = reinterpret_cast<unsigned char*>(::GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         d->Name != 0; ++d) {
      const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
          base + (d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk));
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
      for (; names->u1.AddressOfData != 0; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const char* name =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
        for (Limited& l : limited()) {
          if (std::strcmp(name, l.name) == 0) patch(slots, l);
        }
      }
    }
  }
  ~WindowsPathLimit() {
    for (auto it = patched_.rbegin(); it != patched_.rend(); ++it)
      write_slot(it->first, it->second);
  }
  WindowsPathLimit(const WindowsPathLimit&) = delete;
  WindowsPathLimit& operator=(const WindowsPathLimit&) = delete;
  // How many of the calls it limits this executable imports.
  std::size_t calls() const { return patched_.size(); }

 private:
  struct Limited {
    const char* name;
    void* limited;
    void** original;
  };

  static bool too_long(const wchar_t* path) {
    if (path == nullptr) return false;
    const std::wstring_view p(path);
    const bool verbatim = p.starts_with(L"\\\\?\\") || p.starts_with(L"\\\\.\\");
    return !verbatim && p.size() >= MAX_PATH;
  }

  template <class F>
  static F& original() {
    static F f = nullptr;
    return f;
  }

  static HANDLE WINAPI create_file(const wchar_t* path, DWORD access, DWORD share,
                                   SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
                                   HANDLE model) {
    if (too_long(path)) return ::SetLastError(ERROR_PATH_NOT_FOUND), INVALID_HANDLE_VALUE;
    return original<decltype(&create_file)>()(path, access, share, security, disposition, flags,
                                              model);
  }
  static DWORD WINAPI get_attributes(const wchar_t* path) {
    if (too_long(path)) return ::SetLastError(ERROR_PATH_NOT_FOUND), INVALID_FILE_ATTRIBUTES;
    return original<decltype(&get_attributes)>()(path);
  }
  static HANDLE WINAPI find_first(const wchar_t* path, WIN32_FIND_DATAW* found) {
    if (too_long(path)) return ::SetLastError(ERROR_PATH_NOT_FOUND), INVALID_HANDLE_VALUE;
    return original<decltype(&find_first)>()(path, found);
  }
  static BOOL WINAPI delete_file(const wchar_t* path) {
    if (too_long(path)) return ::SetLastError(ERROR_PATH_NOT_FOUND), FALSE;
    return original<decltype(&delete_file)>()(path);
  }
  static BOOL WINAPI move_file(const wchar_t* from, const wchar_t* to, DWORD flags) {
    if (too_long(from) || too_long(to)) return ::SetLastError(ERROR_PATH_NOT_FOUND), FALSE;
    return original<decltype(&move_file)>()(from, to, flags);
  }
  static DWORD WINAPI short_path(const wchar_t* path, wchar_t* out, DWORD size) {
    if (too_long(path)) return ::SetLastError(ERROR_PATH_NOT_FOUND), 0;
    return original<decltype(&short_path)>()(path, out, size);
  }
  static DWORD WINAPI named_security(const wchar_t* path, SE_OBJECT_TYPE type,
                                     SECURITY_INFORMATION what, PSID* owner, PSID* group,
                                     PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* sd) {
    if (too_long(path)) return ERROR_PATH_NOT_FOUND;
    return original<decltype(&named_security)>()(path, type, what, owner, group, dacl, sacl, sd);
  }

  template <class F>
  static Limited entry(const char* name, F limited_call) {
    return {name, reinterpret_cast<void*>(limited_call), reinterpret_cast<void**>(&original<F>())};
  }

  static std::vector<Limited>& limited() {
    static std::vector<Limited> calls = {
        entry("CreateFileW", &create_file),
        entry("GetFileAttributesW", &get_attributes),
        entry("FindFirstFileW", &find_first),
        entry("DeleteFileW", &delete_file),
        entry("MoveFileExW", &move_file),
        entry("GetShortPathNameW", &short_path),
        entry("GetNamedSecurityInfoW", &named_security),
    };
    return calls;
  }

  void patch(IMAGE_THUNK_DATA* slot, Limited& l) {
    void** where = reinterpret_cast<void**>(&slot->u1.Function);
    if (*where == l.limited) return;
    *l.original = *where;
    patched_.emplace_back(where, *where);
    write_slot(where, l.limited);
  }

  static void write_slot(void** where, void* value) {
    DWORD was = 0;
    ::VirtualProtect(where, sizeof *where, PAGE_READWRITE, &was);
    *where = value;
    ::VirtualProtect(where, sizeof *where, was, &was);
  }

  std::vector<std::pair<void**, void*>> patched_;
};

// Makes `dir` and the folders above it, in the "\\?\" form, so that any length works.
void make_folders(const std::wstring& dir) {
  for (std::size_t cut = dir.find(L'\\', 3); cut != std::wstring::npos;
       cut = dir.find(L'\\', cut + 1)) {
    ::CreateDirectoryW((L"\\\\?\\" + dir.substr(0, cut)).c_str(), nullptr);
  }
  ::CreateDirectoryW((L"\\\\?\\" + dir).c_str(), nullptr);
}

// Removes `dir` and all in it, in the "\\?\" form: the C runtime's calls stop at MAX_PATH.
void remove_tree(const std::wstring& dir) {
  const std::wstring long_dir = L"\\\\?\\" + dir;
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW((long_dir + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        remove_tree(dir + L'\\' + name);
      } else {
        ::SetFileAttributesW((long_dir + L'\\' + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW((long_dir + L'\\' + name).c_str());
      }
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(long_dir.c_str());
}

TEST(Files, WorkInAFolderWhosePathIsOver300Characters) {
  test::TempDir home;
  std::wstring deep = home.path().wstring();
  for (wchar_t c : {L'a', L'b', L'c', L'd'}) deep += L'\\' + std::wstring(70, c);
  make_folders(deep);
  struct Cleanup {
    std::wstring top;
    ~Cleanup() { remove_tree(top); }
  } cleanup{home.path().wstring() + L'\\' + std::wstring(70, L'a')};
  ASSERT_GT(deep.size(), 300u);
  const std::string dir = platform::utf8_to_cp932(fs::path(deep).string()).value() + "\\";
  {
    WindowsPathLimit limit;
    ASSERT_GE(limit.calls(), 4u);
    // The limit is in force: the plain form of the path is refused as Windows refuses it.
    ASSERT_EQ(::GetFileAttributesW((deep + L"\\x").c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    for (const char* name : {"TALVENKO.INI", "osterlin.lsc"}) {
      SCOPED_TRACE(name);
      for (int round = 0; round < 2; ++round) {  // written new, then replaced
        EXPECT_TRUE(save(dir, name, "round " + std::to_string(round)));
      }
      EXPECT_TRUE(platform::file_exists(dir + name));
      EXPECT_TRUE(platform::file_exists_any_case(dir, name));
      platform::LineReader in(dir + name);
      EXPECT_EQ(in.error(), 0);
      std::string line;
      EXPECT_TRUE(in.next(line));
      EXPECT_EQ(line, "round 1");
      EXPECT_FALSE(in.next(line));
    }
    EXPECT_FALSE(platform::file_exists(dir + "missing.lsc"));
    // The short-name guard and the kept attributes work there too.
    ASSERT_TRUE(::SetFileAttributesW((L"\\\\?\\" + deep + L"\\TALVENKO.INI").c_str(),
                                     FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(save(dir, "TALVENKO.INI", "hidden"));
    EXPECT_EQ(::GetFileAttributesW((L"\\\\?\\" + deep + L"\\TALVENKO.INI").c_str()) &
                  FILE_ATTRIBUTE_HIDDEN,
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  }
  EXPECT_EQ(names_in(fs::path(deep)), (std::set<std::string>{"TALVENKO.INI", "osterlin.lsc"}));
  EXPECT_EQ(test::read_file(fs::path(deep) / "osterlin.lsc"), "round 1\r\n");
}

// A path of `length` characters: `start`, then folders of 60 characters.
std::wstring path_of(std::wstring start, std::size_t length, wchar_t separator = L'\\') {
  while (length - start.size() > 61) start += std::wstring(60, L'a') + separator;
  return start + std::wstring(length - start.size(), L'b');
}

TEST(Files, PathsFromAFoldersLimitOnAreGivenInTheLongForm) {
  // A folder may have MAX_PATH - 12 characters (room for an 8.3 name in it); from there on the
  // file calls get the "\\?\" form, which Windows without the long-path switch needs and takes
  // as it is: normalised first.
  ASSERT_EQ(MAX_PATH - 12, 248);
  const std::wstring unc = L"\\\\server\\share\\";
  const struct {
    std::wstring given;
    std::wstring passed;
  } cases[] = {
      {path_of(L"C:\\", 247), path_of(L"C:\\", 247)},
      {path_of(L"C:\\", 248), L"\\\\?\\" + path_of(L"C:\\", 248)},
      {path_of(L"C:\\", 259), L"\\\\?\\" + path_of(L"C:\\", 259)},
      {path_of(L"C:\\", 260), L"\\\\?\\" + path_of(L"C:\\", 260)},
      {path_of(unc, 247), path_of(unc, 247)},
      {path_of(unc, 248), L"\\\\?\\UNC\\" + path_of(unc, 248).substr(2)},
      {path_of(unc, 260), L"\\\\?\\UNC\\" + path_of(unc, 260).substr(2)},
      // The length that counts is the normalised path's.
      {path_of(L"C:/", 248, L'/'), L"\\\\?\\" + path_of(L"C:\\", 248)},
      {L"C:\\x\\..\\" + path_of(L"", 244), L"C:\\x\\..\\" + path_of(L"", 244)},
      {L"C:\\x\\..\\" + path_of(L"", 245), L"\\\\?\\C:\\" + path_of(L"", 245)},
      {L"\\\\?\\" + path_of(L"C:\\", 300), L"\\\\?\\" + path_of(L"C:\\", 300)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.given.size()) + " characters: " + fs::path(c.given).string());
    EXPECT_EQ(fs::path(platform::os::detail::long_form(c.given)).string(),
              fs::path(c.passed).string());
  }
}

TEST(Files, AFileNameOfMoreThan255UnitsIsRefused) {
  test::TempDir dir;
  std::string japanese;  // 89 UTF-16 units, 259 bytes in UTF-8
  for (int i = 0; i < 85; ++i) japanese += test::sj(u8"表");
  const struct {
    std::string name;
    bool refused;
  } cases[] = {
      {std::string(251, 'n') + ".lsc", false},
      {std::string(252, 'n') + ".lsc", true},
      {std::string(296, 'n') + ".lsc", true},
      // Under Wine the Unix file system's limit in bytes counts too.
      {japanese + ".lsc", under_wine()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    EXPECT_EQ(platform::os::check_path(dir.dir() + c.name),
              c.refused ? platform::kErrors.name_too_long : 0);
    platform::AtomicFile out(dir.dir() + c.name);
    out.write_line("x");
    EXPECT_EQ(out.commit(), !c.refused);
    if (c.refused) {
      EXPECT_EQ(out.error(), platform::kErrors.name_too_long);
      EXPECT_EQ(platform::describe_error(out.error())
                    .rfind(test::sj(u8"ファイル名またはパスが長すぎます") + " (", 0),
                0u);
    }
    EXPECT_EQ(entries(dir.path()), c.refused ? 0u : 1u);
    std::error_code ec;
    fs::remove(native(dir.dir() + c.name), ec);
  }
}

// velmora.exe as the build leaves it, beside this test's folder.
fs::path velmora_exe() {
  wchar_t self[MAX_PATH * 4];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  return fs::path(std::wstring(self, n)).parent_path().parent_path().parent_path() / "src" /
         "win32" / "velmora.exe";
}

TEST(Manifest, DeclaresLongPathAwarenessAmongItsWindowsSettings) {
  // Where the system's long-path switch is on, this lifts the MAX_PATH limit for every call;
  // the platform layer's "\\?\" form works without it.
  const fs::path exe = velmora_exe();
  ASSERT_TRUE(fs::exists(exe)) << exe.string();
  HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr);
  HGLOBAL loaded = ::LoadResource(module, found);
  ASSERT_NE(loaded, nullptr);
  const std::string manifest(static_cast<const char*>(::LockResource(loaded)),
                             ::SizeofResource(module, found));
  ::FreeLibrary(module);
  const std::size_t open = manifest.find("<windowsSettings>");
  const std::size_t close = manifest.find("</windowsSettings>");
  const std::size_t aware = manifest.find(
      "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
      "</longPathAware>");
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(aware, std::string::npos) << manifest;
  EXPECT_LT(open, aware);
  EXPECT_LT(aware, close);
}

}  // namespace
