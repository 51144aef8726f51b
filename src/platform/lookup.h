#pragma once

// Where the program's files are: the program's own folder, file tests and the look-up in any
// letter case. Paths are CP932 and become the system's form inside.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

#ifdef _WIN32
inline constexpr char kDirSeparator = '\\';
#else
inline constexpr char kDirSeparator = '/';
#endif

// Directory of the running executable, without a trailing separator except for a root; nothing
// when CP932 cannot name it exactly, and `shown` then gets the name with "?" for what it lacks.
std::optional<std::string> executable_dir(std::string* shown = nullptr);

// True when a regular file exists at `path`.
bool file_exists(const std::string& path);

// True when `dir` holds a regular file whose name equals `name` without regard to ASCII case.
// On case-insensitive file systems this is the same as file_exists(dir + name).
bool file_exists_any_case(const std::string& dir, const std::string& name);

// The name of the regular file in `dir` whose name equals the plain ASCII `name` without regard
// to case: `name` itself when that file is there, else the first other such name the folder
// lists; nothing when there is none.
std::optional<std::string> name_in_any_case(const std::string& dir, const std::string& name);

namespace detail {
// name_in_any_case's choice among the names a folder listed, in the order listed.
std::optional<std::string> pick_any_case(const std::vector<std::string>& listed,
                                         const std::string& name,
                                         const std::function<bool(const std::string&)>& is_file);
}  // namespace detail

}  // namespace platform
