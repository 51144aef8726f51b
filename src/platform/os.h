#pragma once

// The primitives that each system supplies to the common code of the platform layer. Paths are
// CP932 and become the system's form inside; every int result is 0 or the system's error code.
// Not for use outside src/platform.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::os {

// Why a call failed, as the program tells it; each system maps its own codes onto these.
enum class Reason {
  disk_full,
  quota_full,  // the user's share of the disk is used up, not the disk
  access_denied,
  denied_or_in_use,  // Windows gives one answer for both
  in_use,
  read_only_file,
  read_only_place,
  protected_file,    // immutable or append-only (chattr), which no mode bit changes
  protected_folder,  // the same, on the folder
  no_writes_here,    // a file system that mounts read-write but writes nothing
  folder_missing,
  io,
  bad_characters,
  bad_name,
  name_too_long,
  is_directory,
  other_file,
  not_regular,
  too_large,
  mount_point,
  foreign_link,
  dangling_link,
  link_to_folder,
  link_loop,
  unknown,
};
Reason reason_of(int error_code);
// The system's own words for the code, or empty when it has none.
std::string system_words(int error_code);
// True for an answer that another process holding the target briefly can cause, worth a few
// more tries of the rename.
bool is_transient(int error_code);

// True for an answer to a read that another process holding the file briefly causes.
bool read_again(int error_code);

// A regular file opened for reading; a folder gives kErrors.is_directory and anything else that
// is no regular file kErrors.not_regular, without waiting for a pipe's writer.
std::FILE* open_for_reading(const std::string& path, int& error);

// 0 when the system can name `path` and its file name fits the system's limit; otherwise why
// not.
int check_path(const std::string& path);
// A new file that no other process opened, readable and writable by the owner only. `hold`
// marks it as being written until release(hold), even after `handle` is closed: another run's
// sweep leaves a held temporary alone, whatever its process id says.
int create_exclusive(const std::string& path, std::intptr_t& handle, std::intptr_t& hold);
void release(std::intptr_t hold);
// Gives a new file the permissions (and owner and group, where allowed) of an existing target.
void adopt_permissions(std::intptr_t handle, const std::string& target);
int write_some(std::intptr_t handle, std::string_view bytes, std::size_t& written);
int sync(std::intptr_t handle);
int close(std::intptr_t handle);
// Why `target` must not be replaced (it is read-only, a folder, or a name that the system
// takes for another file), or 0.
int refusal(const std::string& target);
// Renames the held temporary `from` over `to`.
int replace(std::intptr_t hold, const std::string& from, const std::string& to);
// Makes the rename of the held file into `dir` (empty: the current directory) durable.
int sync_directory(std::intptr_t hold, const std::string& dir);
void remove_file(const std::string& path);
void pause_ms(int ms);
// Removes `path`, a temporary of this program, unless a writer still holds it.
void remove_unless_held(const std::string& path);

// What stands at a name (posix/names.cpp, win32/names.cpp).
// The file that a write of `path` replaces: `path` itself where no link stands at it (or
// nothing does), else the end of its chain of links. A link that is not the user's own, one
// that leads nowhere or to a folder, or a chain without end gives its refusal instead.
int resolve_links(const std::string& path, std::string& resolved);
// True when anything stands at `path`, a link that leads nowhere too.
bool name_exists(const std::string& path);
// Calls `each` with every name in `dir` (empty: the current directory) that CP932 holds.
void for_each_entry(const std::string& dir, const std::function<void(const std::string&)>& each);
// Holds the file at `path` as its writer would, unless a writer still holds it: 0 and the hold
// (for replace() and release()), or why not.
int take_hold(const std::string& path, std::intptr_t& hold);
// Removes the held file at `path`, then lets go of the hold.
void remove_held(std::intptr_t hold, const std::string& path);
// How many names the regular file at `path` has (hard links), or 0 where none is there.
unsigned link_count(const std::string& path);
// The existing file at `path` opened for writing in place, nothing cut.
int open_in_place(const std::string& path, std::intptr_t& handle);
// Cuts the open file at `size` bytes.
int truncate(std::intptr_t handle, std::uint64_t size);

#ifndef _WIN32
// A text of the C library in the locale's encoding `codeset`, as UTF-8.
std::optional<std::string> locale_to_utf8(std::string_view text, const char* codeset);
#endif

// Calls `each` with the names in `dir` (empty: the current directory) that are plain ASCII.
void for_each_name(const std::string& dir, const std::function<void(std::string_view)>& each);
long process_id();
// 32 bits from the system's source of randomness, for the tags of temporaries' names.
std::uint32_t random_bits();

#ifdef _WIN32
// Decisions of the Windows side that tests reach without the system: Wine takes a path of
// any length and keeps no access list, so its file calls show neither.
namespace detail {
// The form in which a path reaches the file calls: from MAX_PATH - 12 characters on (a folder's
// limit), "\\?\" or "\\?\UNC\" before the normalised path; a shorter one as it is.
std::wstring long_form(std::wstring path);

// Whether the file system keeps an access list as it is given, so that a replaced file is given
// its target's descriptor: on Windows; not under Wine, which makes one up from the Unix mode
// and widens the mode when a list is set back (0644 comes back as 0775).
bool lists_kept_as_given();
// A SetSecurityInfo call by which a replaced file takes a piece of its target's descriptor: the
// SECURITY_INFORMATION passed, and what is set as SDDL text ("D:P(...)" for a protected list).
struct SecurityCall {
  unsigned long what;
  std::wstring sddl;
  bool operator==(const SecurityCall&) const = default;
};
// The calls, in their order, that give a file the descriptor that `sddl` describes.
std::vector<SecurityCall> security_calls(const std::wstring& sddl);
// While `calls` is set, adopt_permissions takes `lists_kept` for lists_kept_as_given() and
// records its calls there instead of making them.
void record_security(std::vector<SecurityCall>* calls, bool lists_kept);
}  // namespace detail
#endif

}  // namespace platform::os
