// What stands at a name on Windows: the link a write follows, the names a folder lists, and the
// hold a writer keeps on its temporary.

// windows.h comes first: the other system headers build on it.
#include <windows.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/win32/codes.h"
#include "platform/win32/paths.h"
#include "platform/win32/wide.h"

namespace platform::os {

namespace {

bool same_path(const std::wstring& a, const std::wstring& b) {
  const auto size = [](const std::wstring& w) {
    return static_cast<int>(std::min<std::size_t>(w.size(), INT_MAX));
  };
  return ::CompareStringOrdinal(a.data(), size(a), b.data(), size(b), TRUE) == CSTR_EQUAL;
}

// The path with every name in its long form, as the system lists it.
std::wstring long_names(const std::wstring& w) {
  auto full = path_from(
      [&](wchar_t* buffer, DWORD size) { return ::GetLongPathNameW(w.c_str(), buffer, size); });
  return full ? dos_form(*full) : dos_form(w);
}

// Where the open file at `w` (a folder too) is, in DOS form; nothing when it cannot be opened,
// and `error` then says why.
std::optional<std::wstring> final_path_of(const std::wstring& w, DWORD& error) {
  HANDLE h = ::CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = ::GetLastError();
    return std::nullopt;
  }
  auto found = path_from([&](wchar_t* buffer, DWORD size) {
    return ::GetFinalPathNameByHandleW(h, buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
  error = found ? 0 : ::GetLastError();
  ::CloseHandle(h);
  if (!found) return std::nullopt;
  return dos_form(*found);
}

}  // namespace

// A link is seen by where its open file is against where its folder is: Windows' own links are
// reparse points, but Wine shows a Unix one as a plain file (or, to a folder, as a folder with
// the reparse bit) whose open file is its target's. A folder reached through a drive letter or
// a linked folder is no link at the name. Wine shows a link that leads nowhere as nothing at
// all, and no link's owner: neither can be judged there.
int resolve_links(const std::string& path, std::string& resolved) {
  resolved = path;
  auto w = wide_path(path);
  if (!w) return ERROR_NO_UNICODE_TRANSLATION;
  const DWORD a = attributes(*w);
  if (a == INVALID_FILE_ATTRIBUTES) return 0;  // nothing there yet: the write makes it
  if (a & FILE_ATTRIBUTE_DIRECTORY) {
    return (a & FILE_ATTRIBUTE_REPARSE_POINT) ? static_cast<int>(kErrorLinkToFolder) : 0;
  }
  DWORD error = 0;
  auto end = final_path_of(*w, error);
  if (!end) {
    const bool nowhere = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return nowhere && (a & FILE_ATTRIBUTE_REPARSE_POINT) ? static_cast<int>(kErrorDanglingLink) : 0;
  }
  auto full = full_path(*w);
  if (!full) return 0;
  const std::wstring named = long_names(*full);
  const std::wstring_view name = final_name(named);
  auto folder =
      final_path_of(detail::long_form(named.substr(0, named.size() - name.size())), error);
  if (!folder) return 0;
  if (!folder->empty() && !is_separator(folder->back())) *folder += L'\\';
  if (same_path(*end, *folder + std::wstring(name))) return 0;
  const DWORD end_attributes = attributes(detail::long_form(*end));
  if (end_attributes != INVALID_FILE_ATTRIBUTES && (end_attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return static_cast<int>(kErrorLinkToFolder);
  }
  auto cp932 = from_wide(kCp932, *end);
  if (!cp932) return ERROR_NO_UNICODE_TRANSLATION;
  resolved = *cp932;
  return 0;
}

bool name_exists(const std::string& path) {
  auto w = wide_path(path);
  return w && attributes(*w) != INVALID_FILE_ATTRIBUTES;
}

void for_each_entry(const std::string& dir, const std::function<void(const std::string&)>& each) {
  auto pattern = wide_path(dir + "*");
  if (!pattern) return;
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW(pattern->c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> names;
  do {
    if (auto name = from_wide(kCp932, found.cFileName)) names.push_back(std::move(*name));
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  for (const std::string& name : names) each(name);
}

// A writer's hold shares no deletion, so an open that asks to delete fails while it lasts; once
// it succeeds, the open file is the hold that a rename by handle goes through.
int take_hold(const std::string& path, std::intptr_t& hold) {
  auto w = wide_path(path);
  if (!w) return ERROR_NO_UNICODE_TRANSLATION;
  HANDLE h = ::CreateFileW(w->c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
  hold = reinterpret_cast<std::intptr_t>(h);
  return 0;
}

// The hold shares no deletion, so the file goes through the hold itself; under the name, should
// the system refuse that.
void remove_held(std::intptr_t hold, const std::string& path) {
  const HANDLE h = reinterpret_cast<HANDLE>(hold);
  FILE_DISPOSITION_INFO gone{};
  gone.DeleteFile = TRUE;
  const bool marked = ::SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone);
  ::CloseHandle(h);
  if (!marked) {
    if (auto w = wide_path(path)) ::DeleteFileW(w->c_str());
  }
}

unsigned link_count(const std::string& path) {
  auto w = wide_path(path);
  if (!w || !is_regular(*w)) return 0;
  HANDLE h = ::CreateFileW(w->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool got = ::GetFileInformationByHandle(h, &info);
  ::CloseHandle(h);
  return got ? static_cast<unsigned>(info.nNumberOfLinks) : 0;
}

int open_in_place(const std::string& path, std::intptr_t& handle) {
  auto w = wide_path(path);
  if (!w) return ERROR_NO_UNICODE_TRANSLATION;
  HANDLE h = ::CreateFileW(w->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
  handle = reinterpret_cast<std::intptr_t>(h);
  return 0;
}

int truncate(std::intptr_t handle, std::uint64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  return ::SetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), FileEndOfFileInfo, &end,
                                      sizeof end)
             ? 0
             : static_cast<int>(::GetLastError());
}

}  // namespace platform::os
