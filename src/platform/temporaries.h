#pragma once

// The atomic writer's files beside its target: temporaries and backups, each named for the file
// it stands for, the sweep of those that killed runs left, and what the next run does with those
// that a crash left. Not for use outside src/platform.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// The directory part of a CP932 path with its last separator, or empty for the current one.
std::string directory_of(const std::string& path);

// A new temporary's path for `target`, in its folder: ".vsm-PID-TAG-NAME.tmp", or, where the
// target's name makes that too long for the system, "#" and a hash of the name for NAME.
// A backup's is the same with ".bak".
std::string temporary_for(const std::string& target, std::string_view tag,
                          std::string_view suffix = ".tmp");

// What a temporary's (or backup's) name says of its target: nothing for a name that is no such
// file of ours; empty where the target is not named (an earlier version's ".vsm-PID-TAG.tmp");
// else the target's name or its hash.
std::optional<std::string> target_of_temporary(std::string_view name,
                                               std::string_view suffix = ".tmp");

// Removes the temporaries that killed runs left in `dir`, except any whose target is missing:
// on the file systems whose rename drops the old name first, a cut rename leaves the new bytes
// in the temporary alone. A temporary whose target cannot be known is kept too.
void remove_stale_temporaries(const std::string& dir);

// Where `target` is missing, renames every temporary of it that nobody holds to a name of its
// own beside it ("NAME.kept-TAG"), out of any sweep's reach, and tells the user. 0, or why one
// could not be kept.
int keep_stranded(const std::string& target);

// Writes the bytes of `from` over those of the existing file `to`, in place, and syncs it: every
// name of `to` sees them. 0, or why not.
int write_in_place(const std::string& from, const std::string& to);

// A durable copy of `target`'s bytes beside it (".vsm-PID-TAG-NAME.bak", its name synced into
// the folder), held until release: 0, its path and the hold, or why not.
int make_backup(const std::string& target, std::string& backup, std::intptr_t& hold);

// Puts back, in place, the old bytes of `target` from a backup that a write cut short left and
// nobody holds, then removes the backup; one that cannot be put back is kept. Each is told.
void restore_backups(const std::string& target);

}  // namespace platform::detail
