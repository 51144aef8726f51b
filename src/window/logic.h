#pragma once

// The handlers of the two windows, written once for every face, over the questions that a face
// answers (face.h).

#include <functional>
#include <string>

#include "settings/settings.h"
#include "window/face.h"

namespace ui {

// The main window's load handler: paths, defaults from the controls, the settings file, back
// to the controls, centred. `compute_paths` sets app_dir and ini_path.
void main_load(Form& form, const std::function<void()>& compute_paths = init_paths);
void collect_settings(Form& form);
void apply_settings(Form& form);
// A press of cmd_go(index). For the generate button, true when the script was made. Each
// button's handler settles the form's input first (Form::settle_input).
bool cmd_go_click(Form& form, int index);
void image1_click();
void cmd_nifterm_click(Form& form);
// A click on the main window's control `object_name` ("cmd_go(1)", "Image1"), as every face
// reports it: runs that control's handler. False, and nothing done, for a control without one.
bool control_clicked(Form& form, const std::string& object_name);

}  // namespace ui
