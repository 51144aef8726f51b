// CP932 <-> UTF-8 on POSIX systems, through iconv, and the command line, which is UTF-8 here.

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/text.h"

namespace platform {
namespace {

// One converter per direction and thread, opened once: opening costs more than converting a line.
class Converter {
 public:
  Converter(const char* to, const char* from) : to_(to), from_(from), cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::optional<std::string> operator()(std::string_view in) {
    // A converter that could not be loaded once (a failed read of its module) is tried again
    // rather than held broken for the rest of the run.
    if (!ok()) cd_ = iconv_open(to_, from_);
    if (!ok()) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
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
      dst = out.data() + used;
      dst_left = out.size() - used;
    }
    out.resize(out.size() - dst_left);
    return out;
  }

 private:
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  const char* to_;
  const char* from_;
  iconv_t cd_;
};

}  // namespace

std::optional<std::string> cp932_to_utf8(std::string_view cp932) {
  thread_local Converter to_utf8("UTF-8", "CP932");
  return to_utf8(cp932);
}

std::optional<std::string> utf8_to_cp932(std::string_view utf8) {
  thread_local Converter to_cp932("CP932", "UTF-8");
  auto cp932 = to_cp932(utf8);
  // iconv also takes the JIS-based forms, the yen sign and the overline, which CP932 gives back
  // as other codes (U+301C 〜 as U+FF5E ～, the yen sign as the backslash): a path holding one
  // would name another file. Only a text that comes back unchanged converts, as on Windows.
  if (cp932 && std::any_of(utf8.begin(), utf8.end(), [](char c) { return c & 0x80; })) {
    const auto back = cp932_to_utf8(*cp932);
    if (!back || *back != utf8) return std::nullopt;
  }
  return cp932;
}

std::vector<std::string> utf8_arguments(int argc, char** argv) { return {argv, argv + argc}; }

std::optional<std::string> os::locale_to_utf8(std::string_view text, const char* codeset) {
  Converter to_utf8("UTF-8", codeset);
  return to_utf8(text);
}

}  // namespace platform
