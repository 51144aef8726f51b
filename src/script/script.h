#pragma once

#include <string>

// Why no script was made.
enum class ScriptRefusal {
  none,
  nifterm_missing,  // no nifterm.exe in nifterm_dir
  unusable_value,   // the script name, or a value that would break a line
  not_written,      // the file system refused, or the text could not be converted
};

// Writes nifterm_dir + script_name + ".lsc" from Settings. False, after telling the user why
// and setting `why`, when Nifterm is not in nifterm_dir, the name is no usable file name, or
// the file could not be written; the earlier file of that name then stays as it was.
bool generate_script(ScriptRefusal* why = nullptr);

// Empty when `name` can serve as a script's base name on Windows, or the reason it cannot.
std::string script_name_problem(const std::string& name);
