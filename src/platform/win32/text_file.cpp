// Text files opened for reading on Windows.

// windows.h comes first: the other system headers build on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/os.h"
#include "platform/win32/codes.h"
#include "platform/win32/paths.h"

namespace platform::os {

std::FILE* open_for_reading(const std::string& path, int& error) {
  auto w = wide_path(path);
  if (!w) {
    error = ERROR_NO_UNICODE_TRANSLATION;
    return nullptr;
  }
  // A folder refuses the open with the answer of a missing right, which would tell the user to
  // mend rights that are fine.
  if (const DWORD a = attributes(*w);
      a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) {
    error = static_cast<int>(kErrorIsDirectory);
    return nullptr;
  }
  // Opened through CreateFileW rather than _wfopen: it tells the Win32 reason of a failure,
  // and delete sharing lets another run replace the file while this one reads it. A refusal
  // by a program that holds the file without read sharing is tried again by the caller
  // (read_again).
  HANDLE h = ::CreateFileW(w->c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = static_cast<int>(::GetLastError());
    return nullptr;
  }
  // A device (a "file" named after one, a pipe) is no text to read to its end.
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    error = static_cast<int>(kErrorNotRegular);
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

}  // namespace platform::os
