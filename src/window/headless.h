#pragma once

// The main window held in memory: the values and texts of FRM_MAIN's controls, starting from
// their initial values, for the driver and the tests of the window logic.

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "window/face.h"

namespace ui {

class HeadlessForm final : public Form {
 public:
  HeadlessForm();

  double value(const std::string& control) const override;
  void set_value(const std::string& control, double value) override;
  std::string text(const std::string& control) const override;
  void set_text(const std::string& control, const std::string& cp932) override;
  void set_focus(const std::string& control) override { focused = control; }
  std::string keyboard_control() const override { return focused; }
  void settle_input() override {
    ++settled;
    if (on_settle) on_settle();
  }
  void centre_on_screen() override { ++centred; }
  FileChoice ask_file(const FileRequest& request) override;
  // The help window has the keyboard while it is open.
  void show_help() override {
    ++help_openings;
    focused = "txt_help";
  }
  void end_program() override { ++end_requests; }

  std::string focused;
  int settled = 0;
  std::function<void()> on_settle;  // runs where a face tells the refusal still waiting
  int centred = 0;
  int help_openings = 0;
  int end_requests = 0;
  std::deque<FileChoice> file_answers;  // the next answers of the file dialog; none: cancel
  std::deque<FileRequest> file_requests;

 private:
  std::map<std::string, double> values_;
  std::map<std::string, std::string> texts_;
  std::map<std::string, std::string> group_of_;  // option button -> its group
};

}  // namespace ui
