#pragma once

// The atomic writer's temporaries: each named for the file it replaces, the sweep of those that
// killed runs left, and the keeping of those that a crash left without their file.
// Not for use outside src/platform.

#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// The directory part of a CP932 path with its last separator, or empty for the current one.
std::string directory_of(const std::string& path);

// A new temporary's path for `target`, in its folder: ".vsm-PID-TAG-NAME.tmp", or, where the
// target's name makes that too long for the system, "#" and a hash of the name for NAME.
std::string temporary_for(const std::string& target, std::string_view tag);

// What a temporary's name says of its target: nothing for a name that is no temporary of ours;
// empty where the target is not named (an earlier version's ".vsm-PID-TAG.tmp"); else the
// target's name or its hash.
std::optional<std::string> target_of_temporary(std::string_view name);

// Removes the temporaries that killed runs left in `dir`, except any whose target is missing:
// on the file systems whose rename drops the old name first, a cut rename leaves the new bytes
// in the temporary alone. A temporary whose target cannot be known is kept too.
void remove_stale_temporaries(const std::string& dir);

// Where `target` is missing, renames every temporary of it that nobody holds to a name of its
// own beside it ("NAME.kept-TAG"), out of any sweep's reach, and tells the user. 0, or why one
// could not be kept.
int keep_stranded(const std::string& target);

}  // namespace platform::detail
