// Polls a file's name while another process replaces the file: how often the name was missing,
// and how often what it opened was not the reference bytes whole. Stops when STOP exists.
//   name_poller FILE REFERENCE STOP   prints "polls missing torn"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FILE REFERENCE STOP\n", argv[0]);
    return 2;
  }
  std::ifstream ref(argv[2], std::ios::binary);
  const std::string want{std::istreambuf_iterator<char>(ref), std::istreambuf_iterator<char>()};
  long polls = 0;
  long missing = 0;
  long torn = 0;
  std::string got(want.size() + 1, '\0');
  struct stat st {};
  while (::stat(argv[3], &st) != 0) {
    ++polls;
    const int fd = ::open(argv[1], O_RDONLY);
    if (fd < 0) {
      if (errno == ENOENT) ++missing;
      continue;
    }
    std::size_t have = 0;
    for (ssize_t n; (n = ::read(fd, got.data() + have, got.size() - have)) > 0;) {
      have += static_cast<std::size_t>(n);
      if (have == got.size()) break;
    }
    ::close(fd);
    if (std::string_view(got.data(), have) != want) ++torn;
  }
  std::printf("%ld %ld %ld\n", polls, missing, torn);
  return 0;
}
