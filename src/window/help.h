#pragma once

// The help window's handler, written once for every face: where its file is, and how its text
// goes into the box.

#include <functional>
#include <string>

#include "window/event_pump.h"
#include "window/face.h"

namespace ui {

// The help window's load handler: app_dir + the help file, read afresh, in slices sized to a
// part of a frame by `clock` (milliseconds), the pending events let run after each.
void help_load(HelpForm& form, double (*clock)() = steady_ms_exact);

// Where the help window reads its file: app_dir + the help file's name in whatever letter case
// the folder holds it.
std::string help_file_path();

// The help file's text as the box shows it: every line followed by CR LF, a NUL as a blank.
// `between_lines` runs after each line with the text read so far and may take it (leave it empty);
// what it did not take is returned. When it gives false, nothing more is read. A file that cannot
// be read, or is too large to show, gives a short text that names it and why.
std::string read_help_text(const std::string& path,
                           const std::function<bool(std::string& text)>& between_lines);

}  // namespace ui
