// The atomic writer's primitives on Windows: the held temporary, the attributes and the security
// descriptor a replaced file keeps, the refusals, the rename by handle and the sweep.

// rand_s is declared only when asked for, before the C library's headers.
#define _CRT_RAND_S
// windows.h comes first: the other system headers build on it.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/win32/codes.h"
#include "platform/win32/paths.h"

namespace platform::os {

namespace {

// The SDDL text of the running user's SID, or empty.
std::wstring user_sid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  std::wstring text;
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> info(size);
  wchar_t* sid = nullptr;
  if (size != 0 && ::GetTokenInformation(token, TokenUser, info.data(), size, &size) &&
      ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid, &sid)) {
    text = sid;
    ::LocalFree(sid);
  }
  ::CloseHandle(token);
  return text;
}

// New files are their owner's alone, as a user's profile is: the user, SYSTEM and the
// Administrators, each with every right but running the file (it holds text), and nothing
// inherited from the folder.
class OwnerOnly final {
 public:
  OwnerOnly() {
    const std::wstring sid = user_sid();
    if (sid.empty()) return;
    static_assert((FILE_ALL_ACCESS & ~FILE_EXECUTE) == 0x1f01df, "the rights in the text below");
    const std::wstring each = L";;0x1f01df;;;";
    // Wine keeps neither owner nor list but makes a Unix mode of them: the entry of a SID in
    // the user's token (the user, the Administrators) goes to the Unix owner and group alike;
    // only the descriptor's owner's entry, when the token lacks that SID, to the owner alone. So
    // there SYSTEM, in no user's token, is named the owner, and the mode becomes 0600.
    const std::wstring sddl = (under_wine() ? L"O:SY" : L"") + std::wstring(L"D:P(A") + each +
                              L"SY)(A" + each + L"BA)(A" + each + sid + L")";
    if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                               &descriptor_, nullptr)) {
      attributes_.nLength = sizeof attributes_;
      attributes_.lpSecurityDescriptor = descriptor_;
      attributes_.bInheritHandle = FALSE;
    }
  }
  ~OwnerOnly() {
    if (descriptor_ != nullptr) ::LocalFree(descriptor_);
  }
  OwnerOnly(const OwnerOnly&) = delete;
  OwnerOnly& operator=(const OwnerOnly&) = delete;
  SECURITY_ATTRIBUTES* get() { return descriptor_ != nullptr ? &attributes_ : nullptr; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

HANDLE as_handle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

void pause_ms(int ms) { ::Sleep(static_cast<DWORD>(ms)); }

// NTFS, FAT and the rest take names of up to 255 UTF-16 units; the "\\?\" form takes a path of
// up to 32767.
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kPathMax = 32767;

// Under Wine the names reach a Unix file system, whose limit is 255 bytes of a name's UTF-8
// form: a longer one would fail only at the rename, told as a missing folder.

int check_path(const std::string& path) {
  auto w = wide_path(path);
  if (!w) return ERROR_NO_UNICODE_TRANSLATION;
  const std::wstring_view name = final_name(*w);
  if (name.size() > kNameMax || w->size() >= kPathMax) return ERROR_FILENAME_EXCED_RANGE;
  if (under_wine() && !name.empty() &&
      ::WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0,
                            nullptr, nullptr) > static_cast<int>(kNameMax)) {
    return ERROR_FILENAME_EXCED_RANGE;
  }
  return 0;
}

// The temporary shares reading alone, and the hold is a duplicate of its handle: the same open
// file, so it keeps refusing others' deletes and writes after the handle is closed, through the
// rename by handle and until release(). Reading is shared because after the rename this is the
// target itself, which another copy starting meanwhile must be able to read.
int create_exclusive(const std::string& path, std::intptr_t& handle, std::intptr_t& hold) {
  hold = -1;
  auto w = wide_path(path);
  if (!w) return ERROR_NO_UNICODE_TRANSLATION;
  OwnerOnly security;
  constexpr DWORD kAccess = GENERIC_WRITE | DELETE | READ_CONTROL | WRITE_DAC | WRITE_OWNER;
  HANDLE h = ::CreateFileW(w->c_str(), kAccess, FILE_SHARE_READ, security.get(), CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = ::GetLastError();
    return e == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : static_cast<int>(e);
  }
  HANDLE kept = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &kept, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    const DWORD e = ::GetLastError();
    ::CloseHandle(h);
    ::DeleteFileW(w->c_str());
    return static_cast<int>(e);
  }
  handle = reinterpret_cast<std::intptr_t>(h);
  hold = reinterpret_cast<std::intptr_t>(kept);
  return 0;
}

void release(std::intptr_t hold) { ::CloseHandle(as_handle(hold)); }

namespace {

// What FileBasicInfo may set and a replaced file keeps. Read-only targets are refused before
// this; the archive bit is set as on every change, so that a backup takes the new text.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                                  FILE_ATTRIBUTE_TEMPORARY;

void adopt_attributes(HANDLE file, const std::wstring& target) {
  const DWORD a = attributes(target);
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return;
  FILE_BASIC_INFO info{};  // times of zero stay as they are
  info.FileAttributes = (a & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE;
  ::SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info);
}

// What one SetSecurityInfo call sets.
struct SecuritySetting {
  SECURITY_INFORMATION what;
  PSID owner;
  PSID group;
  PACL dacl;
};

// The access list as it is, with its protection from inheritance; then group and owner, each
// on its own, since a user may set an owner only to himself (or with a privilege). A descriptor
// without a list gives none: set as null, it would let everybody in.
std::vector<SecuritySetting> settings_of(PSECURITY_DESCRIPTOR sd) {
  std::vector<SecuritySetting> settings;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  if (::GetSecurityDescriptorControl(sd, &control, &revision) &&
      ::GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) && present) {
    const SECURITY_INFORMATION protection = (control & SE_DACL_PROTECTED)
                                                ? PROTECTED_DACL_SECURITY_INFORMATION
                                                : UNPROTECTED_DACL_SECURITY_INFORMATION;
    settings.push_back({DACL_SECURITY_INFORMATION | protection, nullptr, nullptr, dacl});
  }
  PSID group = nullptr;
  if (::GetSecurityDescriptorGroup(sd, &group, &defaulted) && group != nullptr) {
    settings.push_back({GROUP_SECURITY_INFORMATION, nullptr, group, nullptr});
  }
  PSID owner = nullptr;
  if (::GetSecurityDescriptorOwner(sd, &owner, &defaulted) && owner != nullptr) {
    settings.push_back({OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr});
  }
  return settings;
}

// What a call sets, as SDDL text.
os::detail::SecurityCall call_of(const SecuritySetting& setting) {
  os::detail::SecurityCall call{setting.what, L"?"};
  SECURITY_DESCRIPTOR sd;
  if (!::InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION)) return call;
  ::SetSecurityDescriptorOwner(&sd, setting.owner, FALSE);
  ::SetSecurityDescriptorGroup(&sd, setting.group, FALSE);
  if (setting.what & DACL_SECURITY_INFORMATION) {
    ::SetSecurityDescriptorDacl(&sd, TRUE, setting.dacl, FALSE);
    if (setting.what & PROTECTED_DACL_SECURITY_INFORMATION) {
      ::SetSecurityDescriptorControl(&sd, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    }
  }
  constexpr SECURITY_INFORMATION kShown =
      DACL_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION;
  wchar_t* text = nullptr;
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(
          &sd, SDDL_REVISION_1, setting.what & kShown, &text, nullptr)) {
    call.sddl = text;
    ::LocalFree(text);
  }
  return call;
}

// A test's stand-in for the system, see os.h.
std::vector<os::detail::SecurityCall>* recorded_security = nullptr;
bool recorded_lists_kept = false;

void adopt_security(HANDLE file, const std::wstring& target) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (::GetNamedSecurityInfoW(
          target.c_str(), SE_FILE_OBJECT,
          DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION,
          nullptr, nullptr, nullptr, nullptr, &sd) != ERROR_SUCCESS) {
    return;
  }
  for (const SecuritySetting& setting : settings_of(sd)) {
    if (recorded_security != nullptr) {
      recorded_security->push_back(call_of(setting));
    } else {
      ::SetSecurityInfo(file, SE_FILE_OBJECT, setting.what, setting.owner, setting.group,
                        setting.dacl, nullptr);
    }
  }
  ::LocalFree(sd);
}

}  // namespace

void adopt_permissions(std::intptr_t handle, const std::string& target) {
  auto w = wide_path(target);
  if (!w || !is_regular(*w)) return;  // a new file keeps its owner-only access list
  adopt_attributes(as_handle(handle), *w);
  // Where lists are not kept as given, the new file stays its owner's alone.
  const bool lists_kept =
      recorded_security != nullptr ? recorded_lists_kept : detail::lists_kept_as_given();
  if (lists_kept) adopt_security(as_handle(handle), *w);
}

bool detail::lists_kept_as_given() { return !under_wine(); }

std::vector<detail::SecurityCall> detail::security_calls(const std::wstring& sddl) {
  std::vector<SecurityCall> calls;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd,
                                                              nullptr)) {
    return calls;
  }
  for (const SecuritySetting& setting : settings_of(sd)) calls.push_back(call_of(setting));
  ::LocalFree(sd);
  return calls;
}

void detail::record_security(std::vector<SecurityCall>* calls, bool lists_kept) {
  recorded_security = calls;
  recorded_lists_kept = lists_kept;
}

int write_some(std::intptr_t handle, std::string_view bytes, std::size_t& written) {
  const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
  DWORD done = 0;
  if (!::WriteFile(as_handle(handle), bytes.data(), chunk, &done, nullptr)) {
    return static_cast<int>(::GetLastError());
  }
  written = done;
  return 0;
}

int sync(std::intptr_t handle) {
  return ::FlushFileBuffers(as_handle(handle)) ? 0 : static_cast<int>(::GetLastError());
}

int close(std::intptr_t handle) {
  return ::CloseHandle(as_handle(handle)) ? 0 : static_cast<int>(::GetLastError());
}

namespace {

// True when the final name of `w` is another file's short name: Windows finds a file by either
// of its names, and a rename to the short one would replace the long-named file.
bool names_another_file(const std::wstring& w) {
  auto full = full_path(w);
  if (!full) return false;
  const std::wstring_view name = final_name(*full);
  if (name.empty() || name.find_first_of(L"*?") != std::wstring_view::npos) return false;
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW(detail::long_form(*full).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(find);
  const int size = static_cast<int>(std::min<std::size_t>(name.size(), INT_MAX));
  return ::CompareStringOrdinal(found.cFileName, -1, name.data(), size, TRUE) != CSTR_EQUAL;
}

// True when the volume that would hold `w` takes no writes (a write-protected stick, a CD;
// under Wine only a drive declared a CD says so): Windows answers there as for a missing right.
bool on_read_only_volume(const std::wstring& w) {
  auto full = full_path(w);
  if (!full) return false;
  std::vector<wchar_t> root(std::max<std::size_t>(full->size() + 8, MAX_PATH + 1));
  if (!::GetVolumePathNameW(detail::long_form(*full).c_str(), root.data(),
                            static_cast<DWORD>(root.size()))) {
    return false;
  }
  DWORD flags = 0;
  return ::GetVolumeInformationW(root.data(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
         (flags & FILE_READ_ONLY_VOLUME) != 0;
}

}  // namespace

// Windows refuses to replace a read-only file with the same answer as for a file in use;
// telling the two apart lets the user hear which one it is.
int refusal(const std::string& target) {
  auto w = wide_path(target);
  if (!w) return ERROR_NO_UNICODE_TRANSLATION;
  if (on_read_only_volume(*w)) return ERROR_WRITE_PROTECT;
  const DWORD a = attributes(*w);
  if (a == INVALID_FILE_ATTRIBUTES) return 0;
  if (names_another_file(*w)) return static_cast<int>(kErrorOtherFile);
  if (a & FILE_ATTRIBUTE_DIRECTORY) return static_cast<int>(kErrorIsDirectory);
  if (a & FILE_ATTRIBUTE_READONLY) return ERROR_FILE_READ_ONLY;
  return 0;
}

// Renamed through the hold, which is the temporary's own open file: by name there would be a
// moment in which nobody held it and another run's sweep could take it.
int replace(std::intptr_t hold, const std::string&, const std::string& to) {
  auto t = wide_path(to);
  if (!t) return ERROR_NO_UNICODE_TRANSLATION;
  auto name = nt_form(*t);
  if (!name) return static_cast<int>(::GetLastError());
  const std::size_t bytes = name->size() * sizeof(wchar_t);
  if (bytes > MAXDWORD - sizeof(FILE_RENAME_INFO)) return ERROR_FILENAME_EXCED_RANGE;
  // FILE_RENAME_INFO ends in the name's first character; the rest follows it.
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + bytes, 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(bytes);
  std::wmemcpy(info->FileName, name->data(), name->size());
  if (::SetFileInformationByHandle(as_handle(hold), FileRenameInfo, info,
                                   static_cast<DWORD>(buffer.size()))) {
    return 0;
  }
  return static_cast<int>(::GetLastError());
}

// The rename by handle has no write-through flag: the flush of the renamed file, still held,
// commits its new name with it.
int sync_directory(std::intptr_t hold, const std::string&) {
  return ::FlushFileBuffers(as_handle(hold)) ? 0 : static_cast<int>(::GetLastError());
}

void remove_file(const std::string& path) {
  if (auto w = wide_path(path)) ::DeleteFileW(w->c_str());
}

// A held temporary shares no deletion: the delete fails with a sharing violation and the file
// stays for its writer, in this process too (never through the hold, as remove_file would).
void remove_unless_held(const std::string& path) {
  if (auto w = wide_path(path)) ::DeleteFileW(w->c_str());
}

long process_id() { return static_cast<long>(::GetCurrentProcessId()); }

// What the C++ library's random_device reads too, without its tokens and strings.
std::uint32_t random_bits() {
  unsigned int bits = 0;
  if (rand_s(&bits) != 0) std::abort();
  return bits;
}

}  // namespace platform::os
