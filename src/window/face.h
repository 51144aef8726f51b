#pragma once

// What a face of the windows answers. A face builds the controls of FRM_MAIN and FRM_HELP and
// answers the questions below; it holds no behaviour of its own. Controls are named by their
// object names ("chk_news(3)", "txt_id"); texts are CP932.

#include <optional>
#include <string>

#include "window/event_pump.h"

namespace ui {

// The title of every message box of the program, UTF-8.
inline constexpr const char* kAppTitle = "Velmora Script Maker";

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
  // The dialog failed to open or to work, which is no cancel: the system's reason, CP932.
  std::optional<std::string> failure = std::nullopt;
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
  // The control the user is on: the one with the keyboard, or, for a button that took it by
  // being pressed (its access key, a click), the one it was on before; "" for none.
  virtual std::string keyboard_control() const = 0;
  // Commits what an input method still composes in a box and tells a refusal still waiting
  // (PendingRefusal::tell), so that both come before a press's own work.
  virtual void settle_input() = 0;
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
  // How long one slice of the text may keep the window from its events: a part of a frame,
  // unless the box's fills cost too much for slices that short.
  virtual double slice_budget_ms() const { return SliceSizer::kFrameBudgetMs; }
  // The load begins: the user is shown to wait. Keys, clicks and drops from now until
  // load_ended are for neither window.
  virtual void load_started() {}
  // The load is over: the input that came meanwhile is dropped, the cursor is as it
  // was. A face that overrides neither shows no wait and lets them through.
  virtual void load_ended() {}
};

}  // namespace ui
