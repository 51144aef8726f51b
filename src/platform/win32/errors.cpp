// The Win32 codes the program names, their reasons and the system's words for them.

#include <windows.h>

#include <string>

#include "platform/errors.h"
#include "platform/os.h"
#include "platform/win32/codes.h"
#include "platform/win32/wide.h"

namespace platform {

using os::kErrorDanglingLink;
using os::kErrorForeignLink;
using os::kErrorIsDirectory;
using os::kErrorLinkToFolder;
using os::kErrorNotRegular;
using os::kErrorOtherFile;
using os::kErrorTooLarge;

// When the runtime holds no Win32 code, the read fault stands in, so the result is nonzero even
// then and reason_of words it as an input/output failure. Call it straight after the failed read,
// because a later runtime call may overwrite the code.
int detail::last_read_error() {
  // The C runtime keeps the Win32 code of a failed read beside errno.
  return _doserrno != 0 ? static_cast<int>(_doserrno) : ERROR_READ_FAULT;
}

namespace os {

// Takes the int that the program passes codes around in and compares it as the DWORD that Windows
// uses. Codes without a case, 0 among them, come out as unknown.
Reason reason_of(int error_code) {
  switch (static_cast<DWORD>(error_code)) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Reason::disk_full;
    case ERROR_ACCESS_DENIED:
      return Reason::denied_or_in_use;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Reason::in_use;
    case ERROR_FILE_READ_ONLY:
      return Reason::read_only_file;
    case ERROR_WRITE_PROTECT:
      return Reason::read_only_place;
    // A missing file shares its reason with a missing path or drive, so a caller that must tell
    // them apart has to look at the code itself.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return Reason::folder_missing;
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_CRC:
      return Reason::io;
    case ERROR_NO_UNICODE_TRANSLATION:
      return Reason::bad_characters;
    case ERROR_INVALID_NAME:
      return Reason::bad_name;
    case ERROR_FILENAME_EXCED_RANGE:
      return Reason::name_too_long;
    case kErrorIsDirectory:
      return Reason::is_directory;
    case kErrorOtherFile:
      return Reason::other_file;
    case kErrorNotRegular:
      return Reason::not_regular;
    case kErrorTooLarge:
      return Reason::too_large;
    case kErrorForeignLink:
      return Reason::foreign_link;
    case kErrorDanglingLink:
      return Reason::dangling_link;
    case kErrorLinkToFolder:
      return Reason::link_to_folder;
    case ERROR_CANT_RESOLVE_FILENAME:
      return Reason::link_loop;
    default:
      return Reason::unknown;
  }
}

std::string system_words(int error_code) {
  // The system has no words for a code of our own; its nearest one stands for it.
  const DWORD system_code =
      error_code == static_cast<int>(kErrorOtherFile) ? ERROR_FILE_EXISTS : error_code;
  // The customer bit marks the program's own codes: 0x20000002 has it and yields no words.
  // kErrorOtherFile was exchanged above and passes, and so does kErrorIsDirectory, 336, which is a
  // system code.
  if ((system_code & 0x20000000) != 0) return {};
  wchar_t* words = nullptr;
  // The system allocates the buffer and writes its address into `words`, hence the cast. Inserts
  // such as %1 stay as they are, since no arguments are given for them.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, system_code, 0, reinterpret_cast<LPWSTR>(&words), 0, nullptr);
  // After a failure `words` is still null and n is 0, which makes an empty view and, in the end,
  // an empty string.
  std::wstring_view said(words != nullptr ? words : L"", n);
  // "Access is denied.\r\n" becomes "Access is denied"; U+3002 is the Japanese full stop.
  while (!said.empty() && (said.back() == L'\r' || said.back() == L'\n' || said.back() == L' ' ||
                           said.back() == L'.' || said.back() == L'\x3002'))
    said.remove_suffix(1);
  // The view points into the system's buffer, so the conversion has to come before LocalFree.
  std::string system_words = to_cp932_lossy(said);
  if (words != nullptr) ::LocalFree(words);
  return system_words;
}

// Another process may hold the target briefly (a virus scanner, an indexer, an editor's
// preview); these are the answers it causes.
bool is_transient(int error_code) {
  const auto e = static_cast<DWORD>(error_code);
  // A lasting lack of rights also answers ERROR_ACCESS_DENIED, so true does not promise that a
  // later try succeeds.
  return e == ERROR_SHARING_VIOLATION || e == ERROR_ACCESS_DENIED || e == ERROR_LOCK_VIOLATION;
}

}  // namespace os

// The initialisers must keep the order of the struct's fields. A field and its reason can differ
// in name: bad_name holds ERROR_NO_UNICODE_TRANSLATION, which reason_of turns into bad_characters.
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
                            .other_file = static_cast<int>(kErrorOtherFile),
                            .in_use = ERROR_SHARING_VIOLATION,
                            .not_regular = static_cast<int>(kErrorNotRegular),
                            .too_large = static_cast<int>(kErrorTooLarge),
                            .foreign_link = static_cast<int>(kErrorForeignLink),
                            .dangling_link = static_cast<int>(kErrorDanglingLink),
                            .link_to_folder = static_cast<int>(kErrorLinkToFolder)};

namespace os {

// Narrower than is_transient: a denied access is no cause to read again, only another program's
// hold or lock is.
bool read_again(int error_code) {
  const auto e = static_cast<DWORD>(error_code);
  return e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION;
}

}  // namespace os

}  // namespace platform
