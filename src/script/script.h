#pragma once

#include <string>

// Writes nifterm_dir + script_name + ".lsc" from Settings. False, after telling the user why,
// when Nifterm is not in nifterm_dir, the name is no usable file name, or the file could not
// be written; the earlier file of that name then stays as it was.
bool generate_script();

// Empty when `name` can serve as a script's base name on Windows, or the reason it cannot.
std::string script_name_problem(const std::string& name);
