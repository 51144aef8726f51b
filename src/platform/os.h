#pragma once

// The primitives that each system supplies to the common code of the platform layer. Paths are
// CP932 and become the system's form inside; every int result is 0 or the system's error code.
// Not for use outside src/platform.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace platform::os {

std::FILE* open_for_reading(const std::string& path, int& error);

// 0 when the system can name `path`; otherwise why not.
int check_path(const std::string& path);
// A new file that no other process opened, readable and writable by the owner only.
int create_exclusive(const std::string& path, std::intptr_t& handle);
// Gives a new file the permissions (and owner and group, where allowed) of an existing target.
void adopt_permissions(std::intptr_t handle, const std::string& target);
int write_some(std::intptr_t handle, std::string_view bytes, std::size_t& written);
int sync(std::intptr_t handle);
int close(std::intptr_t handle);
// Why `target` must not be replaced (it is read-only, or a folder), or 0.
int refusal(const std::string& target);
int replace(const std::string& from, const std::string& to);
// Makes a rename in `dir` (empty: the current directory) durable.
int sync_directory(const std::string& dir);
void remove_file(const std::string& path);

// Calls `each` with the names in `dir` (empty: the current directory) that are plain ASCII.
void for_each_name(const std::string& dir, const std::function<void(std::string_view)>& each);
long process_id();
bool process_is_gone(long pid);

}  // namespace platform::os
