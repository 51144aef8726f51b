// Preloaded into the program under test: just before it opens its temporary file in the
// directory VSM_VANISH_DIR, that directory goes away, as if another program had removed it
// after the program checked what it holds. VSM_VANISH_TO names where it is moved to; without
// it the directory and its files are deleted.

#include <dlfcn.h>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool fired = false;

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void vanish_before(const char* path) {
  const char* dir = std::getenv("VSM_VANISH_DIR");
  if (fired || dir == nullptr || path == nullptr) return;
  const std::string prefix = std::string(dir) + "/.vsm-";
  if (std::strncmp(path, prefix.c_str(), prefix.size()) != 0) return;
  fired = true;
  const char* to = std::getenv("VSM_VANISH_TO");
  const int result = to != nullptr ? ::rename(dir, to) : ::nftw(dir, remove_entry, 16, FTW_DEPTH);
  if (result != 0) {
    std::perror("vanish_shim");
    std::abort();  // the scenario did not happen; the check must not pass by accident
  }
}

template <typename Open>
Open next_symbol(const char* name) {
  return reinterpret_cast<Open>(::dlsym(RTLD_NEXT, name));
}

int mode_argument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, int) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int mode = mode_argument(flags, args);
  va_end(args);
  vanish_before(path);
  static auto real = next_symbol<int (*)(const char*, int, ...)>("open");
  return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int mode = mode_argument(flags, args);
  va_end(args);
  vanish_before(path);
  static auto real = next_symbol<int (*)(const char*, int, ...)>("open64");
  return real(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int mode = mode_argument(flags, args);
  va_end(args);
  vanish_before(path);
  static auto real = next_symbol<int (*)(int, const char*, int, ...)>("openat");
  return real(dirfd, path, flags, mode);
}
}
