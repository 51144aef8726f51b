// The atomic writer's primitives on POSIX systems: the temporary and its lock, the permissions
// a replaced file keeps, the refusals, the rename and the sweep.

#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/msdos_fs.h>
#include <signal.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/posix/codes.h"
#include "platform/posix/paths.h"
#include "platform/text.h"

namespace platform::os {

namespace {

// The longest file name, in bytes of its UTF-8 form, that Linux file systems take.
constexpr std::size_t kNameMax = 255;

// The file name after the last '/' of a native path.
std::string_view file_name_of(std::string_view native_path) {
  const auto cut = native_path.rfind('/');
  return cut == std::string_view::npos ? native_path : native_path.substr(cut + 1);
}

bool process_is_gone(long pid) {
  if (pid <= 0 || pid > INT_MAX) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// For a file system without locks: the temporary ".vsm-PID-…" of a process that has ended.
bool writer_is_gone(std::string_view name) {
  const auto dash = name.find('-');
  if (dash == std::string_view::npos) return false;
  const std::string rest(name.substr(dash + 1));
  char* end = nullptr;
  const long pid = std::strtol(rest.c_str(), &end, 10);
  return end != rest.c_str() && *end == '-' && process_is_gone(pid);
}

// The folder part of a native path, "." for none.
std::string folder_of(const std::string& native_path) {
  const auto cut = native_path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : native_path.substr(0, cut);
}

// Windows' attributes where a Linux driver keeps them for a disk from Windows: ntfs-3g (and
// lowntfs-3g) in an extended attribute, the kernel's vfat behind its own ioctl.
constexpr std::uint32_t kWindowsReadOnly = 0x01;
constexpr std::uint32_t kWindowsArchive = 0x20;
// As the Windows build keeps them: hidden, system, temporary, offline, not content-indexed.
constexpr std::uint32_t kWindowsKept = 0x02 | 0x04 | 0x100 | 0x1000 | 0x2000;
constexpr const char* kNtfsAttributes = "system.ntfs_attrib_be";

enum class AttributeStore { none, ntfs_xattr, fat_ioctl };
struct WindowsAttributes {
  AttributeStore store = AttributeStore::none;
  std::uint32_t bits = 0;
};

WindowsAttributes windows_attributes_of(int fd, const char* native_path) {
  unsigned char be[4];
  const ssize_t got = fd >= 0 ? ::fgetxattr(fd, kNtfsAttributes, be, sizeof be)
                              : ::lgetxattr(native_path, kNtfsAttributes, be, sizeof be);
  if (got == static_cast<ssize_t>(sizeof be)) {
    return {AttributeStore::ntfs_xattr, (std::uint32_t{be[0]} << 24) |
                                            (std::uint32_t{be[1]} << 16) |
                                            (std::uint32_t{be[2]} << 8) | be[3]};
  }
  std::uint32_t fat = 0;
  if (fd >= 0 && ::ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &fat) == 0) {
    return {AttributeStore::fat_ioctl, fat};
  }
  return {};
}

bool windows_read_only(const char* native_path) {
  const int fd = ::open(native_path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  const WindowsAttributes a = windows_attributes_of(fd, native_path);
  if (fd >= 0) ::close(fd);
  return a.store != AttributeStore::none && (a.bits & kWindowsReadOnly) != 0;
}

// The new file takes what Windows would keep, and the archive bit of a change. Never the
// read-only bit, which a refused target alone has and which could stop the rename.
void keep_windows_attributes(int from_fd, const char* from_path, int to) {
  const WindowsAttributes a = windows_attributes_of(from_fd, from_path);
  const std::uint32_t bits = (a.bits & kWindowsKept) | kWindowsArchive;
  if (a.store == AttributeStore::ntfs_xattr) {
    const unsigned char be[4] = {
        static_cast<unsigned char>(bits >> 24), static_cast<unsigned char>(bits >> 16),
        static_cast<unsigned char>(bits >> 8), static_cast<unsigned char>(bits)};
    (void)::fsetxattr(to, kNtfsAttributes, be, sizeof be, 0);
  } else if (a.store == AttributeStore::fat_ioctl) {
    std::uint32_t fat = bits & (ATTR_HIDDEN | ATTR_SYS | ATTR_ARCH);
    // vfat lets only CAP_LINUX_IMMUTABLE set the system bit; the rest is kept without it.
    if (::ioctl(to, FAT_IOCTL_SET_ATTRIBUTES, &fat) != 0 && errno == EPERM) {
      fat &= ~std::uint32_t{ATTR_SYS};
      (void)::ioctl(to, FAT_IOCTL_SET_ATTRIBUTES, &fat);
    }
  }
}

// True when chattr's immutable or append-only flag is on the file or folder.
bool change_forbidden(const std::string& native_path, int kind) {
  const int fd = ::open(native_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | kind);
  if (fd < 0) return false;
  int flags = 0;
  const bool got = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(fd);
  return got && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}
// kProtectedFolder or kProtectedFile where such a flag stands in the way of the temporary or of
// the rename, or 0.
int protection(const std::string& native_path) {
  if (change_forbidden(folder_of(native_path), O_DIRECTORY)) return kProtectedFolder;
  return change_forbidden(native_path, 0) ? kProtectedFile : 0;
}

// False when the folder lists no such name (letter case aside): then the name is another
// file's alias, as a short 8.3 name is on a FAT disk mounted by the kernel.
bool listed_under_its_name(const std::string& native_path) {
  const auto cut = native_path.rfind('/');
  const std::string_view name = cut == std::string::npos
                                    ? std::string_view(native_path)
                                    : std::string_view(native_path).substr(cut + 1);
  DIR* d = ::opendir(folder_of(native_path).c_str());
  if (d == nullptr) return true;  // nothing to judge by
  bool listed = false;
  while (const dirent* e = ::readdir(d)) {
    if (ascii_iequal(e->d_name, name)) {
      listed = true;
      break;
    }
  }
  ::closedir(d);
  return listed;
}

}  // namespace

int check_path(const std::string& path) {
  auto n = native(path);
  if (!n) return EILSEQ;
  return file_name_of(*n).size() > kNameMax ? ENAMETOOLONG : 0;
}

int create_exclusive(const std::string& path, std::intptr_t& handle, std::intptr_t& hold) {
  auto n = native(path);
  if (!n) return EILSEQ;
  const int fd = ::open(n->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int e = errno;
    const int why = e == EPERM ? protection(*n) : 0;
    return why != 0 ? why : e;
  }
  // The lock belongs to the open file, which a duplicate keeps open after the handle's close,
  // through the rename. A sweep that locked the file between our open and our lock removes
  // it: then this name is given up for a new one.
  struct stat st {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    if (e == EWOULDBLOCK || e == EINTR) {
      ::close(fd);
      return EEXIST;
    }
    // A file system without locks: its sweeps go by the process id in the name.
  }
  if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
    ::close(fd);
    return EEXIST;
  }
  const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (kept < 0) {
    const int e = errno;
    ::unlink(n->c_str());
    ::close(fd);
    return e;
  }
  handle = fd;
  hold = kept;
  return 0;
}

void release(std::intptr_t hold) { ::close(static_cast<int>(hold)); }

namespace {

// The target that a new file takes its permissions from: read through its open file where the
// user may read it, else through its name, which lstat has just found to be no link.
struct Original {
  explicit Original(const char* native_path)
      : fd(::open(native_path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)),
        path(native_path) {}
  ~Original() {
    if (fd >= 0) ::close(fd);
  }
  Original(const Original&) = delete;
  Original& operator=(const Original&) = delete;
  const int fd;
  const char* const path;
};

// What a list or a value call gives, asked for its size first; it may grow in between.
template <class Call>
bool read_sized(Call call, std::vector<char>& out) {
  for (int tries = 0; tries < 4; ++tries) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return false;
    out.resize(static_cast<std::size_t>(size));
    const ssize_t got = call(out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

// Every extended attribute that the new file's file system takes, the others left out. The
// access list is libacl's to copy, after the mode, which would otherwise change its mask.
void copy_attributes(const Original& from, int to) {
  std::vector<char> names;
  const bool listed = read_sized(
      [&](char* buf, std::size_t size) {
        return from.fd >= 0 ? ::flistxattr(from.fd, buf, size) : ::llistxattr(from.path, buf, size);
      },
      names);
  if (!listed) return;
  std::vector<char> value;
  for (std::string_view rest(names.data(), names.size()); !rest.empty();) {
    const std::string name(rest.substr(0, rest.find('\0')));
    rest.remove_prefix(std::min(rest.size(), name.size() + 1));
    // Windows' attributes are kept by their own rule.
    if (name.empty() || name.starts_with("system.posix_acl_") || name == kNtfsAttributes) continue;
    const bool got = read_sized(
        [&](char* buf, std::size_t size) {
          return from.fd >= 0 ? ::fgetxattr(from.fd, name.c_str(), buf, size)
                              : ::lgetxattr(from.path, name.c_str(), buf, size);
        },
        value);
    if (got) (void)::fsetxattr(to, name.c_str(), value.data(), value.size(), 0);
  }
}

// What the owning group itself may do: its own entry, limited by the mask where there is one.
// With named entries the mode's group bits show the mask, which the group need not reach.
mode_t group_rights(acl_t acl) {
  mode_t group = 0;
  mode_t mask = 07;
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    acl_permset_t perms;
    if (acl_get_tag_type(entry, &tag) != 0 || acl_get_permset(entry, &perms) != 0) continue;
    const mode_t bits = (acl_get_perm(perms, ACL_READ) == 1 ? 04 : 0) |
                        (acl_get_perm(perms, ACL_WRITE) == 1 ? 02 : 0) |
                        (acl_get_perm(perms, ACL_EXECUTE) == 1 ? 01 : 0);
    if (tag == ACL_GROUP_OBJ) group = bits;
    if (tag == ACL_MASK) mask = bits;
  }
  return group & mask;
}

}  // namespace

void adopt_permissions(std::intptr_t handle, const std::string& target) {
  auto n = native(target);
  struct stat st {};
  // A link at the target's name is replaced, not followed, so it gives nothing either.
  if (!n || ::lstat(n->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const Original original(n->c_str());
  if (original.fd >= 0 && (::fstat(original.fd, &st) != 0 || !S_ISREG(st.st_mode))) return;
  const int fd = static_cast<int>(handle);
  // While the new file is still the user's own and writable, as setting user attributes needs.
  copy_attributes(original, fd);
  keep_windows_attributes(original.fd, original.path, fd);
  acl_t acl =
      original.fd >= 0 ? ::acl_get_fd(original.fd) : ::acl_get_file(original.path, ACL_TYPE_ACCESS);
  // Owner and group first: a change of owner may clear the mode's special bits.
  if (::fchown(fd, st.st_uid, st.st_gid) != 0)
    (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  // Bits that give nobody more than before, should the list not be taken: the group's own
  // rights, not the mask; none where the list cannot be read.
  const mode_t group = acl != nullptr ? group_rights(acl) : 0;
  (void)::fchmod(fd, (st.st_mode & 0707) | (group << 3));
  // The whole list, even one without named entries: it also drops what the new file took from
  // its folder's default list. Taken, it sets the group bits to its mask.
  if (acl != nullptr) {
    (void)::acl_set_fd(fd, acl);
    ::acl_free(acl);
  }
}

int write_some(std::intptr_t handle, std::string_view bytes, std::size_t& written) {
  for (;;) {
    const ssize_t n = ::write(static_cast<int>(handle), bytes.data(), bytes.size());
    if (n >= 0) {
      written = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int sync(std::intptr_t handle) { return ::fsync(static_cast<int>(handle)) == 0 ? 0 : errno; }

int close(std::intptr_t handle) { return ::close(static_cast<int>(handle)) == 0 ? 0 : errno; }

int refusal(const std::string& target) {
  auto n = native(target);
  if (!n) return EILSEQ;
  // A folder that takes new names but gives none up would keep the temporary for good.
  if (change_forbidden(folder_of(*n), O_DIRECTORY)) return kProtectedFolder;
  struct stat st {};
  if (::lstat(n->c_str(), &st) != 0) return 0;  // nothing there yet
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return 0;
  // A file mounted over the name (a bind mount) cannot be renamed over, and the system says
  // only that it is busy: tell a read-only one as read-only, any other as mounted.
  struct statx sx {};
  if (::statx(AT_FDCWD, n->c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx) == 0 &&
      (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
      (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0) {
    struct statvfs vfs {};
    return ::statvfs(n->c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0 ? EROFS : kMountPoint;
  }
  if (!listed_under_its_name(*n)) return kOtherFile;
  // The rename would replace it whatever its mode; the mode is the owner's word. Root may
  // write anything, so the bits are asked as well as the system.
  if ((st.st_mode & 0222) == 0 || windows_read_only(n->c_str())) return kReadOnlyFile;
  if (change_forbidden(*n, 0)) return kProtectedFile;
  if (::faccessat(AT_FDCWD, n->c_str(), W_OK, AT_EACCESS) != 0 &&
      (errno == EACCES || errno == EROFS))
    return errno;
  return 0;
}

int replace(std::intptr_t, const std::string& from, const std::string& to) {
  auto f = native(from);
  auto t = native(to);
  if (!f || !t) return EILSEQ;
  if (::rename(f->c_str(), t->c_str()) == 0) return 0;
  const int e = errno;
  // chattr's flags answer as a missing right would.
  if (e == EPERM) {
    if (const int why = protection(*t); why != 0) return why;
  }
  return e;
}

int sync_directory(std::intptr_t, const std::string& dir) {
  auto n = native_dir(dir);
  if (!n) return EILSEQ;
  const int fd = ::open(n->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // Some file systems cannot sync a directory and say so with EINVAL; nothing is lost there.
  const int e = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return e;
}

void pause_ms(int ms) { ::usleep(static_cast<useconds_t>(ms) * 1000); }

void remove_file(const std::string& path) {
  if (auto n = native(path)) ::unlink(n->c_str());
}

void remove_unless_held(const std::string& path) {
  auto n = native(path);
  if (!n) return;
  const int fd = ::open(n->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Another user's temporary in a shared folder can be judged only by its process.
    if (errno == EACCES && writer_is_gone(file_name_of(*n))) ::unlink(n->c_str());
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(n->c_str());
    } else if (errno != EWOULDBLOCK && errno != EINTR && writer_is_gone(file_name_of(*n))) {
      ::unlink(n->c_str());
    }
  }
  ::close(fd);
}

long process_id() { return static_cast<long>(::getpid()); }

std::uint32_t random_bits() { return std::random_device()(); }

}  // namespace platform::os
