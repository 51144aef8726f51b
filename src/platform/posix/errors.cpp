// The errno values the program names, their reasons and the C library's words for them.

#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/os.h"
#include "platform/posix/codes.h"
#include "platform/text.h"

namespace platform {

using os::kDanglingLink;
using os::kForeignLink;
using os::kLinkToFolder;
using os::kMountPoint;
using os::kNotRegular;
using os::kOtherFile;
using os::kReadOnlyFile;
using os::kTooLarge;

int detail::last_read_error() { return errno != 0 ? errno : EIO; }

const ErrorCodes kErrors = {.disk_full = ENOSPC,
                            .io = EIO,
                            .access_denied = EACCES,
                            .not_found = ENOENT,
                            .missing_file = ENOENT,
                            .bad_name = EILSEQ,
                            .is_directory = EISDIR,
                            .read_only_file = kReadOnlyFile,
                            .cancelled = ECANCELED,
                            .exists = EEXIST,
                            .name_too_long = ENAMETOOLONG,
                            .other_file = kOtherFile,
                            .in_use = EBUSY,
                            .not_regular = kNotRegular,
                            .too_large = kTooLarge,
                            .foreign_link = kForeignLink,
                            .dangling_link = kDanglingLink,
                            .link_to_folder = kLinkToFolder};

namespace os {

Reason reason_of(int error_code) {
  switch (error_code) {
    case ENOSPC:
    case EDQUOT:
      return Reason::disk_full;
    case EACCES:
    case EPERM:
      return Reason::access_denied;
    case EBUSY:
    case ETXTBSY:
      return Reason::in_use;
    case kReadOnlyFile:
      return Reason::read_only_file;
    case EROFS:
      return Reason::read_only_place;
    case ENOENT:
    case ENOTDIR:
      return Reason::folder_missing;
    case EIO:
      return Reason::io;
    case EILSEQ:
      return Reason::bad_characters;
    case ENAMETOOLONG:
      return Reason::name_too_long;
    case EISDIR:
      return Reason::is_directory;
    case kOtherFile:
      return Reason::other_file;
    case kNotRegular:
      return Reason::not_regular;
    case kTooLarge:
      return Reason::too_large;
    case kMountPoint:
      return Reason::mount_point;
    case kForeignLink:
      return Reason::foreign_link;
    case kDanglingLink:
      return Reason::dangling_link;
    case kLinkToFolder:
      return Reason::link_to_folder;
    case ELOOP:
      return Reason::link_loop;
    default:
      return Reason::unknown;
  }
}

std::string system_words(int error_code) {
  // The program's own codes stand for the system's nearest one, or have no words of its.
  if (error_code == kReadOnlyFile) error_code = EACCES;
  if (error_code == kOtherFile) error_code = EEXIST;
  if (error_code >= 0x20000) return {};
  // The C library speaks the user's locale, in the locale's encoding: Japanese in UTF-8 on a
  // Japanese desktop, which the program shows in CP932 like every other text.
  const char* words = std::strerror(error_code);
  const char* codeset = ::nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") == 0 ||
      std::strcmp(codeset, "ANSI_X3.4-1968") == 0) {
    return utf8_to_cp932_shown(words);
  }
  if (auto utf8 = locale_to_utf8(words, codeset)) return utf8_to_cp932_shown(*utf8);
  return utf8_to_cp932_shown(words);
}

// Linux replaces a file that others hold open without a word; a busy target is the one answer
// that may pass.
bool is_transient(int error_code) { return error_code == EBUSY; }

bool read_again(int) { return false; }

}  // namespace os

}  // namespace platform
