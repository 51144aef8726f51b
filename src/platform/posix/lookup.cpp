// Where the program's files are, on POSIX systems: paths are UTF-8 on disk, CP932 in the
// program.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/lookup.h"
#include "platform/os.h"
#include "platform/posix/paths.h"
#include "platform/text.h"

namespace platform {

using os::native;
using os::native_dir;

namespace {

// The result has no trailing slash except for the root: "/opt/app/run" gives "/opt/app", "/run"
// gives "/", and a bare "run" gives ".".
std::string dir_of(const std::string& native_path) {
  const auto cut = native_path.rfind('/');
  if (cut == std::string::npos) return ".";
  if (cut == 0) return "/";
  return native_path.substr(0, cut);
}

// stat follows links, so a link to a regular file counts, while a folder or a failed stat does
// not.
bool is_regular(const std::string& native_path) {
  struct stat st {};
  return ::stat(native_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Gives nothing when the folder's name has no exact CP932 form; only then is `shown` set, to a
// form fit for display.
std::optional<std::string> executable_dir(std::string* shown) {
  std::string buf(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0) return ".";
  // readlink writes no terminating zero, so its count sets the length.
  buf.resize(static_cast<std::size_t>(n));
  const std::string dir = dir_of(buf);
  auto cp932 = utf8_to_cp932(dir);
  if (!cp932 && shown != nullptr) *shown = utf8_to_cp932_shown(dir);
  return cp932;
}

bool file_exists(const std::string& path) {
  auto n = native(path);
  // An empty path becomes ".", a folder, and so gives false.
  return n && is_regular(n->empty() ? std::string(".") : *n);
}

bool file_exists_any_case(const std::string& dir, const std::string& name) {
  // `dir` is joined as it stands, so it must be empty or end in a separator.
  if (file_exists(dir + name)) return true;
  auto where = native_dir(dir);
  auto native_name = native(name);
  if (!where || !native_name) return false;
  DIR* d = ::opendir(where->c_str());
  if (d == nullptr) return false;
  bool found = false;
  while (const dirent* e = ::readdir(d)) {
    if (!ascii_iequal(e->d_name, *native_name)) continue;
    std::string full = *where;
    if (full.back() != '/') full += '/';
    full += e->d_name;
    // A folder whose name matches does not end the search, as a regular file differing in case may
    // follow.
    if (is_regular(full)) {
      found = true;
      break;
    }
  }
  ::closedir(d);
  return found;
}

namespace os {

void for_each_name(const std::string& dir, const std::function<void(std::string_view)>& each) {
  auto n = native_dir(dir);
  if (!n) return;
  DIR* d = ::opendir(n->c_str());
  if (d == nullptr) return;
  while (const dirent* e = ::readdir(d)) {
    // The view points into the directory entry, so `each` must copy a name it wants to keep.
    const std::string_view name(e->d_name);
    // ASCII bytes are the same in UTF-8 and CP932, so these names need no conversion.
    if (std::all_of(name.begin(), name.end(), [](char c) { return c > 0 && c < 0x7F; })) {
      each(name);
    }
  }
  ::closedir(d);
}

}  // namespace os

}  // namespace platform
