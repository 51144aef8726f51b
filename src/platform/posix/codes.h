#pragma once

// The program's own codes, which the POSIX files give and the errors word.

#include <cerrno>

namespace platform::os {

// No errno has these values: a file whose mode gives nobody the right to write, and a name
// that stands for another file (which no POSIX file system here makes).
inline constexpr int kReadOnlyFile = 0x10000 + EACCES;
inline constexpr int kOtherFile = 0x10000 + EEXIST;
// Codes of our own, for which the system has no words: no regular file at the name, a file
// larger than the program reads, a file that is the root of a mount (a rename cannot replace it).
inline constexpr int kNotRegular = 0x20000 + 1;
inline constexpr int kTooLarge = 0x20000 + 2;
inline constexpr int kMountPoint = 0x20000 + 3;
// A link at the name that another user made, one that leads nowhere, one that leads to a folder.
inline constexpr int kForeignLink = 0x20000 + 10;
inline constexpr int kDanglingLink = 0x20000 + 11;
inline constexpr int kLinkToFolder = 0x20000 + 12;

}  // namespace platform::os
