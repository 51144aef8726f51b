#pragma once

// The system's form of the program's CP932 paths, which every POSIX file role gives the system.

#include <optional>
#include <string>

#include "platform/text.h"

namespace platform::os {

// The native form of a CP932 path, or nothing when it is no valid CP932 text.
inline std::optional<std::string> native(const std::string& path) {
  if (path.empty()) return std::string();
  return cp932_to_utf8(path);
}

// The native form of a directory given in CP932, with "." for the current one.
inline std::optional<std::string> native_dir(const std::string& dir) {
  if (dir.empty()) return std::string(".");
  return cp932_to_utf8(dir);
}

}  // namespace platform::os
