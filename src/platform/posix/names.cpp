// What stands at a name on POSIX systems: the chain of links a write follows, the names a
// folder lists, and the hold a writer keeps on its temporary.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/posix/codes.h"
#include "platform/posix/paths.h"
#include "platform/text.h"

namespace platform::os {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

// The CP932 form of a native name, where it goes back to the same bytes.
std::optional<std::string> exact_cp932(const std::string& native_text) {
  auto cp932 = utf8_to_cp932(native_text);
  if (!cp932 || cp932_to_utf8(*cp932) != native_text) return std::nullopt;
  return cp932;
}

}  // namespace

int resolve_links(const std::string& path, std::string& resolved) {
  resolved = path;
  auto n = native(path);
  if (!n) return EILSEQ;
  std::string at = *n;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      if (hops == 0) return 0;  // nothing there yet: the write makes it
      return errno == ENOENT || errno == ENOTDIR ? kDanglingLink : errno;
    }
    if (!S_ISLNK(st.st_mode)) {
      if (hops == 0) return 0;
      if (S_ISDIR(st.st_mode)) return kLinkToFolder;
      auto cp932 = exact_cp932(at);
      if (!cp932) return EILSEQ;
      resolved = *cp932;
      return 0;
    }
    // A link planted by someone else, in a shared folder say, must not send our bytes into a
    // file of its choosing: the spirit of the kernel's protected_symlinks.
    if (st.st_uid != ::geteuid()) return kForeignLink;
    if (hops == kMostLinks) return ELOOP;
    std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t got = 0;
    while ((got = ::readlink(at.c_str(), to.data(), to.size())) >= static_cast<ssize_t>(to.size()))
      to.resize(to.size() * 2);
    if (got < 0) return errno;
    to.resize(static_cast<std::size_t>(got));
    if (to.empty()) return kDanglingLink;
    // A relative link is read from the folder that holds it.
    if (to.front() != '/') {
      const auto cut = at.rfind('/');
      if (cut != std::string::npos) to.insert(0, at, 0, cut + 1);
    }
    at = std::move(to);
  }
}

bool name_exists(const std::string& path) {
  auto n = native(path);
  struct stat st {};
  return n && ::lstat(n->c_str(), &st) == 0;
}

void for_each_entry(const std::string& dir, const std::function<void(const std::string&)>& each) {
  auto n = native_dir(dir);
  if (!n) return;
  DIR* d = ::opendir(n->c_str());
  if (d == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    if (auto name = exact_cp932(e->d_name)) names.push_back(std::move(*name));
  }
  ::closedir(d);
  for (const std::string& name : names) each(name);
}

int take_hold(const std::string& path, std::intptr_t& hold) {
  auto n = native(path);
  if (!n) return EILSEQ;
  const int fd = ::open(n->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  // Where the file system has no locks, nobody can be holding it either.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
    ::close(fd);
    return EBUSY;
  }
  hold = fd;
  return 0;
}

void remove_held(std::intptr_t hold, const std::string& path) {
  if (auto n = native(path)) ::unlink(n->c_str());
  ::close(static_cast<int>(hold));
}

unsigned link_count(const std::string& path) {
  auto n = native(path);
  struct stat st {};
  if (!n || ::lstat(n->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<unsigned>(st.st_nlink);
}

int open_in_place(const std::string& path, std::intptr_t& handle) {
  auto n = native(path);
  if (!n) return EILSEQ;
  const int fd = ::open(n->c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  handle = fd;
  return 0;
}

int truncate(std::intptr_t handle, std::uint64_t size) {
  return ::ftruncate(static_cast<int>(handle), static_cast<off_t>(size)) == 0 ? 0 : errno;
}

}  // namespace platform::os
