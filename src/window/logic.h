#pragma once

// The handlers of the two windows, written once for every face. A face builds the controls of
// FRM_MAIN and FRM_HELP and answers the questions below; it holds no behaviour of its own.
// Controls are named by their object names ("chk_news(3)", "txt_id"); texts are CP932.

#include <functional>
#include <optional>
#include <string>

#include "settings/settings.h"

namespace ui {

struct FileRequest {
  std::string title;
  std::string filter;  // "description|pattern"
  std::string default_extension;
  std::string initial_dir;  // empty: the dialog chooses where it starts
};

// What the file dialog gave back.
struct FileChoice {
  bool cancelled = false;
  // The chosen file's full path; nothing when CP932 cannot name it exactly.
  std::optional<std::string> path;
};

// The built main window.
class Form {
 public:
  virtual ~Form() = default;
  // A check box's number (0, 1, or another value shown greyed); an option button's 1 when it
  // is selected, 0 when not.
  virtual double value(const std::string& control) const = 0;
  // A check box takes the number; an option button is selected by 1.
  virtual void set_value(const std::string& control, double value) = 0;
  // A text box's or label's text. Text set by set_text comes back byte for byte while the
  // user leaves it alone, even bytes that form no CP932 character.
  virtual std::string text(const std::string& control) const = 0;
  // A text longer than the box's typing limit is shown whole.
  virtual void set_text(const std::string& control, const std::string& cp932) = 0;
  virtual void set_focus(const std::string& control) = 0;
  virtual void centre_on_screen() = 0;
  virtual FileChoice ask_file(const FileRequest& request) = 0;
  // Shows the help window modally; its face runs help_load first.
  virtual void show_help() = 0;
  virtual void end_program() = 0;
};

// The built help window.
class HelpForm {
 public:
  virtual ~HelpForm() = default;
  virtual void clear_text() = 0;
  virtual void append_text(const std::string& cp932) = 0;  // lines ending in CR LF
  virtual bool events_due() const = 0;  // pending window events have waited long enough
  virtual void run_events() = 0;
  virtual void text_done() = 0;  // the whole file is in: the caret goes to the start
};

// The main window's load handler: paths, defaults from the controls, the settings file, back
// to the controls, centred. `compute_paths` sets app_dir and ini_path.
void main_load(Form& form, const std::function<void()>& compute_paths = init_paths);
void collect_settings(Form& form);
void apply_settings(Form& form);
// A press of cmd_go(index). For the generate button, true when the script was made.
bool cmd_go_click(Form& form, int index);
void image1_click();
void cmd_nifterm_click(Form& form);

// The help window's load handler: app_dir + the help file, read afresh, in pieces with the
// pending events let run between them.
void help_load(HelpForm& form);

// The help file's text as the box shows it: every line followed by CR LF. `between_lines`
// runs after each line with the text read so far and may take it (leave it empty); what it did
// not take is returned. A file that cannot be read gives a short text that names it.
std::string read_help_text(const std::string& path,
                           const std::function<void(std::string& text)>& between_lines);

}  // namespace ui
