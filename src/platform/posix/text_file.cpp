// Text files opened for reading on POSIX systems.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/os.h"
#include "platform/posix/codes.h"
#include "platform/posix/paths.h"

namespace platform::os {

std::FILE* open_for_reading(const std::string& path, int& error) {
  auto n = native(path);
  if (!n) {
    error = EILSEQ;
    return nullptr;
  }
  // Without waiting: a pipe at the name would otherwise hold the open until a writer comes.
  const int fd = ::open(n->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  struct stat st {};
  int e = ::fstat(fd, &st) == 0 ? 0 : errno;
  if (e == 0 && !S_ISREG(st.st_mode)) e = S_ISDIR(st.st_mode) ? EISDIR : kNotRegular;
  if (e != 0) {
    error = e;
    ::close(fd);
    return nullptr;
  }
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (f == nullptr) {
    error = errno;
    ::close(fd);
  }
  return f;
}

}  // namespace platform::os
