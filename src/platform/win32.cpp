// Windows side of the platform layer: paths are CP932 in the program and become UTF-16 at
// every call into the system, so no path ever goes through the narrow (ANSI) API, whose code
// page need not be 932 on the user's machine.

// windows.h comes first: the other system headers build on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sddl.h>
#include <shellapi.h>

#include <climits>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/platform.h"

namespace platform {
namespace {

constexpr UINT kCp932 = 932;
// ERROR_DIRECTORY_NOT_SUPPORTED, which MinGW's headers lack: the target is a folder.
constexpr DWORD kErrorIsDirectory = 336;
// A code of our own (the customer bit is set): a name that Windows resolves to another file.
constexpr DWORD kErrorOtherFile = 0x20000001;

std::optional<std::wstring> to_wide(UINT code_page, std::string_view in) {
  if (in.empty()) return std::wstring();
  if (in.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(in.size());
  const int n = ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in.data(), size, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  if (::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in.data(), size, out.data(), n) != n)
    return std::nullopt;
  return out;
}

// Strict: a character the code page cannot hold exactly fails the whole conversion.
std::optional<std::string> from_wide(UINT code_page, std::wstring_view in) {
  if (in.empty()) return std::string();
  if (in.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(in.size());
  // UTF-8 takes neither flag nor default-character report; it has its own strict flag.
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* used_default_ptr = utf8 ? nullptr : &used_default;
  const int n = ::WideCharToMultiByte(code_page, flags, in.data(), size, nullptr, 0, nullptr,
                                      used_default_ptr);
  if (n <= 0 || used_default) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  if (::WideCharToMultiByte(code_page, flags, in.data(), size, out.data(), n, nullptr,
                            used_default_ptr) != n ||
      used_default)
    return std::nullopt;
  return out;
}

// For texts that are only shown: what cannot be held becomes '?'.
std::string to_cp932_lossy(std::wstring_view in) {
  if (in.empty() || in.size() > INT_MAX) return {};
  const int size = static_cast<int>(in.size());
  const int n = ::WideCharToMultiByte(kCp932, 0, in.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(kCp932, 0, in.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

// The UTF-16 form of a CP932 path; sets ERROR_NO_UNICODE_TRANSLATION when it is no CP932 text.
std::optional<std::wstring> wide_path(const std::string& cp932_path) {
  auto w = to_wide(kCp932, cp932_path);
  if (!w) ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
  return w;
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

DWORD attributes(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); }

bool is_regular(const std::wstring& path) {
  const DWORD a = attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Another process may hold the target briefly (a virus scanner, an indexer, an editor's
// preview); these are the answers it causes, worth a few more tries.
bool is_transient(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

constexpr int kReplaceTries = 5;
constexpr DWORD kReplacePauseMs = 10;  // grows by this much per try: 10+20+30+40 = 100 ms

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

// Owner-only access for new files, as far as the file system keeps access lists at all. The
// user's own SID, not the OWNER RIGHTS one: Wine maps only a known user to the Unix mode bits
// and would otherwise make the file read-only, so that it could not even be deleted.
class OwnerOnly final {
 public:
  OwnerOnly() {
    const std::wstring sid = user_sid();
    if (sid.empty()) return;
    const std::wstring sddl = L"D:P(A;;FA;;;" + sid + L")";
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

std::optional<std::string> cp932_to_utf8(std::string_view cp932) {
  auto w = to_wide(kCp932, cp932);
  if (!w) return std::nullopt;
  return from_wide(CP_UTF8, *w);
}

std::optional<std::string> utf8_to_cp932(std::string_view utf8) {
  auto w = to_wide(CP_UTF8, utf8);
  if (!w) return std::nullopt;
  return from_wide(kCp932, *w);
}

// The command line's arguments as UTF-8, taken from the wide command line: the narrow argv is
// in the ANSI code page and has already lost what that code page cannot hold.
int detail::last_read_error() {
  // The C runtime keeps the Win32 code of a failed read beside errno.
  return _doserrno != 0 ? static_cast<int>(_doserrno) : ERROR_READ_FAULT;
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) {
    args.assign(argv, argv + argc);
    return args;
  }
  for (int i = 0; i < count; ++i) args.push_back(from_wide(CP_UTF8, wide[i]).value_or(""));
  ::LocalFree(wide);
  return args;
}

std::optional<std::string> executable_dir(std::string* shown) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return ".";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() >= 32768) return ".";
    path.resize(path.size() * 2);
  }
  std::size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return ".";
  // A drive's root keeps its backslash: "X:\" and not "X:", which would mean X's current dir.
  if (cut == 2 && path[1] == L':') ++cut;
  path.resize(cut);
  if (auto dir = from_wide(kCp932, path)) return *dir;
  // A name CP932 cannot hold may still have a short 8.3 alias that it can.
  std::wstring alias(MAX_PATH, L'\0');
  const DWORD n = ::GetShortPathNameW(path.c_str(), alias.data(), MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    alias.resize(n);
    if (auto dir = from_wide(kCp932, alias)) return *dir;
  }
  if (shown != nullptr) *shown = to_cp932_lossy(path);
  return std::nullopt;
}

bool file_exists(const std::string& path) {
  auto w = wide_path(path);
  return w && !w->empty() && is_regular(*w);
}

bool file_exists_any_case(const std::string& dir, const std::string& name) {
  if (file_exists(dir + name)) return true;
  // Windows compares names without regard to case, except in folders marked case-sensitive.
  auto wide_dir = wide_path(dir);
  auto wide_name = wide_path(name);
  if (!wide_dir || !wide_name || wide_name->empty()) return false;
  std::wstring pattern = *wide_dir;
  if (!pattern.empty() && !is_separator(pattern.back()) && pattern.back() != L':') pattern += L'\\';
  const std::size_t dir_length = pattern.size();
  pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool result = false;
  do {
    if (!ascii_iequal<wchar_t>(found.cFileName, *wide_name)) continue;
    if (is_regular(pattern.substr(0, dir_length) + found.cFileName)) {
      result = true;
      break;
    }
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  return result;
}

std::string describe_error(int error_code) {
  const char8_t* japanese = nullptr;
  switch (static_cast<DWORD>(error_code)) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      japanese = u8"ディスクの空き容量が足りません";
      break;
    case ERROR_ACCESS_DENIED:
      japanese = u8"書き込む権限がないか、ほかのプログラムがファイルを使用中です";
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      japanese = u8"ほかのプログラムがファイルを使用中です";
      break;
    case ERROR_FILE_READ_ONLY:
      japanese = u8"読み取り専用のファイルです";
      break;
    case ERROR_WRITE_PROTECT:
      japanese = u8"読み取り専用の場所です";
      break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      japanese = u8"フォルダが見つかりません";
      break;
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_CRC:
      japanese = u8"ディスクの読み書きに失敗しました";
      break;
    case ERROR_NO_UNICODE_TRANSLATION:
      japanese = u8"パスに使えない文字が含まれています";
      break;
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      japanese = u8"ファイル名またはパスが正しくありません";
      break;
    case kErrorIsDirectory:
      japanese = u8"同じ名前のフォルダがあります";
      break;
    default:
      japanese = u8"システムエラーが発生しました";
      break;
  }
  std::string text = jp(japanese);
  text += " (";
  wchar_t* words = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error_code), 0, reinterpret_cast<LPWSTR>(&words), 0, nullptr);
  std::wstring_view said(words != nullptr ? words : L"", n);
  while (!said.empty() && (said.back() == L'\r' || said.back() == L'\n' || said.back() == L' ' ||
                           said.back() == L'.' || said.back() == L'\x3002'))
    said.remove_suffix(1);
  std::string system_words = to_cp932_lossy(said);
  if (words != nullptr) ::LocalFree(words);
  text += system_words.empty() ? "error " + std::to_string(error_code) : system_words;
  text += ")";
  return text;
}

const ErrorCodes kErrors = {.disk_full = ERROR_DISK_FULL,
                            .io = ERROR_WRITE_FAULT,
                            .access_denied = ERROR_ACCESS_DENIED,
                            .not_found = ERROR_PATH_NOT_FOUND,
                            .missing_file = ERROR_FILE_NOT_FOUND,
                            .bad_name = ERROR_NO_UNICODE_TRANSLATION,
                            .is_directory = static_cast<int>(kErrorIsDirectory),
                            .read_only_file = ERROR_FILE_READ_ONLY,
                            .cancelled = ERROR_CANCELLED,
                            .exists = ERROR_FILE_EXISTS,
                            .name_too_long = ERROR_FILENAME_EXCED_RANGE,
                            .other_file = static_cast<int>(kErrorOtherFile)};

namespace os {

std::FILE* open_for_reading(const std::string& path, int& error) {
  auto w = wide_path(path);
  if (!w) {
    error = ERROR_NO_UNICODE_TRANSLATION;
    return nullptr;
  }
  // Opened through CreateFileW rather than _wfopen: it tells the Win32 reason of a failure,
  // and delete sharing lets another run replace the file while this one reads it.
  HANDLE h = ::CreateFileW(w->c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = static_cast<int>(::GetLastError());
    return nullptr;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd == -1) {
    ::CloseHandle(h);
    error = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  std::FILE* f = ::_fdopen(fd, "rb");
  if (f == nullptr) {
    ::_close(fd);
    error = ERROR_NOT_ENOUGH_MEMORY;
  }
  return f;
}

int check_path(const std::string& path) {
  return wide_path(path) ? 0 : ERROR_NO_UNICODE_TRANSLATION;
}

int create_exclusive(const std::string& path, std::intptr_t& handle, std::intptr_t& hold) {
  hold = -1;
  auto w = wide_path(path);
  if (!w) return ERROR_NO_UNICODE_TRANSLATION;
  OwnerOnly security;
  HANDLE h = ::CreateFileW(w->c_str(), GENERIC_WRITE, 0, security.get(), CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = ::GetLastError();
    return e == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : static_cast<int>(e);
  }
  handle = reinterpret_cast<std::intptr_t>(h);
  return 0;
}

// The replaced file's access list stays with the old file; the new one is the owner's alone.
void adopt_permissions(std::intptr_t, const std::string&) {}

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

// Windows refuses to replace a read-only file with the same answer as for a file in use;
// telling the two apart lets the user hear which one it is.
int refusal(const std::string& target) {
  auto w = wide_path(target);
  if (!w) return ERROR_NO_UNICODE_TRANSLATION;
  const DWORD a = attributes(*w);
  if (a == INVALID_FILE_ATTRIBUTES) return 0;
  if (a & FILE_ATTRIBUTE_DIRECTORY) return static_cast<int>(kErrorIsDirectory);
  if (a & FILE_ATTRIBUTE_READONLY) return ERROR_FILE_READ_ONLY;
  return 0;
}

void release(std::intptr_t) {}

int replace(std::intptr_t, const std::string& from, const std::string& to) {
  auto f = wide_path(from);
  auto t = wide_path(to);
  if (!f || !t) return ERROR_NO_UNICODE_TRANSLATION;
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExW(f->c_str(), t->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return 0;
    }
    const DWORD e = ::GetLastError();
    if (!is_transient(e) || attempt == kReplaceTries) {
      if (e == ERROR_ACCESS_DENIED) {
        if (const int why = refusal(to); why != 0) return why;
      }
      return static_cast<int>(e);
    }
    ::Sleep(kReplacePauseMs * static_cast<DWORD>(attempt));
  }
}

// MOVEFILE_WRITE_THROUGH returns only once the move is on disk.
int sync_directory(std::intptr_t, const std::string&) { return 0; }

void remove_file(const std::string& path) {
  if (auto w = wide_path(path)) ::DeleteFileW(w->c_str());
}

// A temporary that its writer holds open shares no deletion, so the delete fails.
void remove_unless_held(const std::string& path) { remove_file(path); }

void for_each_name(const std::string& dir, const std::function<void(std::string_view)>& each) {
  auto pattern = wide_path(dir + "*");
  if (!pattern) return;
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW(pattern->c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string name;
    for (const wchar_t* c = found.cFileName; *c != L'\0'; ++c) {
      if (*c <= 0 || *c >= 0x7F) {
        name.clear();
        break;
      }
      name += static_cast<char>(*c);
    }
    if (!name.empty()) each(name);
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
}

long process_id() { return static_cast<long>(::GetCurrentProcessId()); }

}  // namespace os

}  // namespace platform
