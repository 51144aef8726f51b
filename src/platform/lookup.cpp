// The look-up in any letter case, over the names each system lists (os.h; posix/lookup.cpp,
// win32/lookup.cpp).

#include "platform/lookup.h"
#include "platform/os.h"
#include "platform/text.h"

namespace platform {

std::optional<std::string> detail::pick_any_case(
    const std::vector<std::string>& listed, const std::string& name,
    const std::function<bool(const std::string&)>& is_file) {
  std::optional<std::string> found;
  for (const std::string& candidate : listed) {
    if (!ascii_iequal(candidate, name) || !is_file(candidate)) continue;
    if (candidate == name) return candidate;  // the exact name wins wherever it is listed
    if (!found) found = candidate;
  }
  return found;
}

std::optional<std::string> name_in_any_case(const std::string& dir, const std::string& name) {
  std::vector<std::string> listed;
  os::for_each_name(dir, [&](std::string_view each) {
    if (ascii_iequal(each, name)) listed.emplace_back(each);
  });
  return detail::pick_any_case(listed, name,
                               [&](const std::string& n) { return file_exists(dir + n); });
}

}  // namespace platform
