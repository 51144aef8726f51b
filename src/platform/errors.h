#pragma once

// Why a file call failed, as the program tells the user: the system's codes that the program
// names, and their Japanese wording with the system's own words.

#include <string>
#include <string_view>

namespace platform {

// The system's codes (errno values; Win32 error codes on Windows) that the program names.
struct ErrorCodes {
  int disk_full;
  int io;
  int access_denied;
  int not_found;       // a folder on the way is missing
  int missing_file;    // the folder is there, the file is not
  int bad_name;        // a path that is no CP932 text, or that the system refuses
  int is_directory;    // a folder stands at the file's name
  int read_only_file;  // the file itself is marked read-only
  int cancelled;
  int exists;
  int name_too_long;   // a file name longer than the system allows, or a path too long
  int other_file;      // a name that the system resolves to another file (a Windows short name)
  int in_use;          // another process holds the file
  int not_regular;     // a device, a pipe or a socket stands at the file's name
  int too_large;       // a file to read that is larger than the program takes
  int foreign_link;    // a link at the name that another user made
  int dangling_link;   // a link at the name that leads nowhere
  int link_to_folder;  // a link at the name that leads to a folder
};
extern const ErrorCodes kErrors;

// Which way a failed call went: the same code means another thing for a read than for a write
// (on Windows, access denied on a write is as often a file in use).
enum class Access { read, write };

// The reason of a failed call, as a Japanese text with the system's own words in brackets
// where the system has words for it.
std::string describe_error(int error_code, Access access = Access::write);

// The reason of a failed call that is no file's (a window the system could not make): the
// program's general words, with the system's own in brackets.
std::string describe_system_error(int error_code);

// "<what>「<path>」<failed>" and, on the next line, the reason: the one form in which the
// program tells that a file could not be read or written. All texts are CP932.
std::string file_failure_text(std::string_view what, const std::string& path,
                              std::string_view failed, int error_code,
                              Access access = Access::write);

namespace detail {
// The system's code for a failed read of a std::FILE.
int last_read_error();
}  // namespace detail

}  // namespace platform
