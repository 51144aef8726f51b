// POSIX side of the platform layer: paths are UTF-8 on disk, CP932 in the program.

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string>

#include "platform/platform.h"

namespace platform {
namespace {

// One converter per direction and thread, opened once: opening costs more than converting a line.
class Converter {
 public:
  Converter(const char* to, const char* from) : to_(to), from_(from), cd_(iconv_open(to, from)) {}
  ~Converter() {
    // A failed iconv_open leaves the value -1, which is no descriptor to close.
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::optional<std::string> operator()(std::string_view in) {
    // A converter that could not be loaded once (a failed read of its module) is tried again
    // rather than held broken for the rest of the run.
    if (!ok()) cd_ = iconv_open(to_, from_);
    if (!ok()) return std::nullopt;
    // The descriptor keeps its state between calls, so without this an input that failed halfway
    // could affect the next one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    // A first guess, not a bound: ten half-width katakana are 10 bytes in CP932 but 30 in UTF-8,
    // and this gives 28. Nine fit, E2BIG follows, and the loop goes on at byte 27 of a 56-byte
    // buffer.
    std::string out(in.size() * 2 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    char* dst = out.data();
    std::size_t dst_left = out.size();
    while (src_left > 0) {
      if (iconv(cd_, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1)) continue;
      if (errno != E2BIG) return std::nullopt;  // EILSEQ or EINVAL: not a text of that form
      const std::size_t used = out.size() - dst_left;
      out.resize(out.size() * 2);
      // The resize may have moved the string, so dst is worked out again; src and src_left already
      // stand at the first unconverted character.
      dst = out.data() + used;
      dst_left = out.size() - used;
    }
    out.resize(out.size() - dst_left);
    return out;
  }

 private:
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Only the pointers are kept for a later retry, so the names must outlive the converter; both
  // users pass literals.
  const char* to_;
  const char* from_;
  iconv_t cd_;
};

// The native form of a CP932 path, or nothing when it is no valid CP932 text.
std::optional<std::string> native(const std::string& path) {
  if (path.empty()) return std::string();
  return cp932_to_utf8(path);
}

// Sets error only on failure, so the caller clears it first. An empty result alone proves nothing:
// an empty path gives one too.
std::string native_or_empty(const std::string& path, int& error) {
  auto n = native(path);
  if (!n) {
    error = EILSEQ;
    return {};
  }
  return *n;
}

// "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".", so the result is never empty.
std::string dir_of(const std::string& native_path) {
  const auto cut = native_path.rfind('/');
  if (cut == std::string::npos) return ".";
  if (cut == 0) return "/";
  return native_path.substr(0, cut);
}

bool is_regular(const std::string& native_path) {
  struct stat st {};
  return ::stat(native_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Folds A to Z alone, whatever the locale; the bytes of other UTF-8 characters must match exactly.
bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// AtomicFile builds names such as ".vsm-1234-00c0ffee00c0ffee.tmp" and remove_stale_temps reads
// the process id back out of them, so both must keep to one form.
constexpr std::string_view kTempPrefix = ".vsm-";
constexpr std::string_view kTempSuffix = ".tmp";

// Removes temporaries that a killed run of this program left in `dir`.
void remove_stale_temps(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  const pid_t self = ::getpid();
  while (const dirent* e = ::readdir(d)) {
    std::string_view name(e->d_name);
    if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) continue;
    const std::string rest(name.substr(kTempPrefix.size()));
    char* end = nullptr;
    const long pid = std::strtol(rest.c_str(), &end, 10);
    // Digits must come first and end at the dash. Zero and negative ids would make kill ask about
    // process groups, and one above INT_MAX would not survive the cast to pid_t.
    if (end == rest.c_str() || *end != '-' || pid <= 0 || pid > INT_MAX) continue;
    // Another AtomicFile of this same process may still be writing its temporary here.
    if (pid == self) continue;
    // Signal 0 sends nothing and only asks whether the process exists. EPERM means it does, under
    // another user, so ESRCH alone lets the file go.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace

std::optional<std::string> cp932_to_utf8(std::string_view cp932) {
  // A descriptor carries conversion state and must not be used by two threads at once, hence one
  // for each.
  thread_local Converter to_utf8("UTF-8", "CP932");
  return to_utf8(cp932);
}

std::optional<std::string> utf8_to_cp932(std::string_view utf8) {
  thread_local Converter to_cp932("CP932", "UTF-8");
  return to_cp932(utf8);
}

// A failed read need not have set errno; EIO keeps the result from being 0, which would look like
// success.
int detail::last_read_error() { return errno != 0 ? errno : EIO; }

std::vector<std::string> utf8_arguments(int argc, char** argv) { return {argv, argv + argc}; }

std::string executable_dir() {
  std::string buf(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0) return ".";
  // readlink writes no terminator, so the length comes from its return value alone.
  buf.resize(static_cast<std::size_t>(n));
  const std::string dir = dir_of(buf);
  // A directory name that CP932 cannot hold is passed on as it is; its files then stay out of
  // reach, which the first save reports.
  return utf8_to_cp932(dir).value_or(dir);
}

bool file_exists(const std::string& path) {
  auto n = native(path);
  return n && is_regular(n->empty() ? std::string(".") : *n);
}

bool file_exists_any_case(const std::string& dir, const std::string& name) {
  // The exact name spares a scan of the directory. The two parts are joined as they stand, so dir
  // must be empty or end in '/'.
  if (file_exists(dir + name)) return true;
  auto native_dir = native(dir);
  auto native_name = native(name);
  if (!native_dir || !native_name) return false;
  const std::string where = native_dir->empty() ? std::string(".") : *native_dir;
  DIR* d = ::opendir(where.c_str());
  if (d == nullptr) return false;
  bool found = false;
  while (const dirent* e = ::readdir(d)) {
    if (!ascii_iequal(e->d_name, *native_name)) continue;
    std::string full = where;
    if (full.back() != '/') full += '/';
    full += e->d_name;
    // A folder whose name matches does not end the search; a regular file may still follow under
    // another case.
    if (is_regular(full)) {
      found = true;
      break;
    }
  }
  ::closedir(d);
  return found;
}

std::string describe_error(int error_code) {
  const char* japanese = nullptr;
  switch (error_code) {
    case ENOSPC:
    case EDQUOT:
      japanese = "ディスクの空き容量が足りません";
      break;
    case EACCES:
    case EPERM:
      japanese = "アクセスする権限がありません";
      break;
    case EROFS:
      japanese = "読み取り専用の場所です";
      break;
    case ENOENT:
    case ENOTDIR:
      japanese = "フォルダが見つかりません";
      break;
    case EIO:
      japanese = "ディスクの読み書きに失敗しました";
      break;
    case EILSEQ:
      japanese = "パスに使えない文字が含まれています";
      break;
    case EISDIR:
      japanese = "同じ名前のフォルダがあります";
      break;
    default:
      japanese = "システムエラーが発生しました";
      break;
  }
  // Should the conversion fail, the UTF-8 text is used as it is, so there is still a message.
  std::string text = utf8_to_cp932(japanese).value_or(japanese);
  text += " (";
  text += std::strerror(error_code);
  text += ")";
  return text;
}

LineReader::LineReader(const std::string& path) {
  auto n = native(path);
  if (!n) {
    error_ = EILSEQ;
    return;
  }
  file_ = std::fopen(n->c_str(), "rb");
  if (file_ == nullptr) error_ = errno;
}

AtomicFile::AtomicFile(const std::string& path) {
  int error = 0;
  target_ = native_or_empty(path, error);
  if (error != 0) {
    fail(error);
    return;
  }
  if (target_.empty() || target_.back() == '/') {
    fail(EISDIR);
    return;
  }
  // The temporary lies beside its target because rename cannot cross file systems.
  const std::string dir = dir_of(target_);
  std::random_device rd;
  // For "/" the directory part is dropped, giving "/.vsm-…" rather than two slashes.
  const std::string prefix = (dir == "/" ? std::string() : dir) + "/" + std::string(kTempPrefix) +
                             std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 16; ++attempt) {
    char tag[17];
    std::snprintf(tag, sizeof tag, "%08x%08x", rd(), rd());
    temp_ = prefix + tag + std::string(kTempSuffix);
    const int fd =
        ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      handle_ = fd;
      buffer_.reserve(1 << 20);
      return;
    }
    if (errno != EEXIST) {
      const int e = errno;
      // Nothing was created under this name, so it is cleared before fail() can unlink it.
      temp_.clear();
      fail(e);
      return;
    }
  }
  // All 16 names were taken, and the last belongs to someone else: fail() must not remove it.
  temp_.clear();
  fail(EEXIST);
}

AtomicFile::~AtomicFile() {
  if (!committed_) fail(error_ != 0 ? error_ : ECANCELED);
}

void AtomicFile::write_through(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0 && error_ == 0) {
    // write may take fewer bytes than asked: if 4 of 10 go out, p moves on by 4 and the next turn
    // sends the other 6.
    const ssize_t n = ::write(static_cast<int>(handle_), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
      break;
    }
    // Without this, a write that takes nothing would repeat forever.
    if (n == 0) {
      fail(ENOSPC);
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// Keeps the first error, since later ones tend to follow from it. May be called again: the closed
// handle and cleared name leave nothing to undo twice.
void AtomicFile::fail(int error_code) {
  if (error_ == 0) error_ = error_code;
  if (handle_ >= 0) {
    ::close(static_cast<int>(handle_));
    handle_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  buffer_.clear();
}

bool AtomicFile::commit() {
  if (error_ != 0 || committed_) return false;
  flush_buffer();
  if (error_ != 0) return false;
  const int fd = static_cast<int>(handle_);
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (::fsync(fd) != 0) {
    fail(errno);
    return false;
  }
  // Given up before the close, since Linux frees the descriptor even when close fails; fail()
  // would otherwise close a number that may be in use again.
  handle_ = -1;
  if (::close(fd) != 0) {
    fail(errno);
    return false;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    fail(errno);
    return false;
  }
  // The temporary's name is gone and the target is in place, so from here neither fail() nor the
  // destructor has a file to remove.
  temp_.clear();
  committed_ = true;
  // The rename is durable only once the directory itself is on disk.
  const std::string dir = dir_of(target_);
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    const bool synced = ::fsync(dfd) == 0 || errno == EINVAL;
    // Saved because close may change errno.
    const int e = errno;
    ::close(dfd);
    if (!synced) {
      // Set directly, not through fail(): the new file already stands at the target, and false
      // says only that its durability is not assured.
      error_ = e;
      return false;
    }
  }
  remove_stale_temps(dir);
  return true;
}

}  // namespace platform
