#pragma once

// The help window: FRM_HELP's box and button, modal over its owner, filled by help_load.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "win32/builder.h"
#include "window/event_pump.h"
#include "window/face.h"

namespace ui::win32 {

class HelpWindow final : public HelpForm {
 public:
  explicit HelpWindow(HWND owner);
  ~HelpWindow() override;
  HelpWindow(const HelpWindow&) = delete;
  HelpWindow& operator=(const HelpWindow&) = delete;

  // Loads the help text, shows the window and returns once it is closed; the owner takes no
  // input meanwhile.
  void run();
  // Fills the box from the help file as run() does before the window shows.
  void load();
  HWND hwnd() const { return hwnd_; }

  void clear_text() override;
  void append_text(const std::string& cp932) override;
  bool events_due() const override;
  void run_events() override;
  void text_done() override;
  // Under Wine each fill of the rich edit box costs milliseconds whatever its size: slices of
  // a frame's part spent more on fills than on text (a 10 MB load took 2.7 times as long).
  double slice_budget_ms() const override { return 50; }
  void load_started() override;
  void load_ended() override;

 private:
  static INT_PTR CALLBACK dialog_proc(HWND window, UINT message, WPARAM wp, LPARAM lp);
  void close();

  HWND owner_;
  HWND hwnd_ = nullptr;
  HWND text_ = nullptr;
  std::unique_ptr<BuiltForm> built_;
  EventPump pump_;
  HCURSOR cursor_before_ = nullptr;
  bool open_ = false;
  bool quit_ = false;
  int quit_code_ = 0;
};

// For tests: runs on the window's thread after each piece of text is in the box, during the
// load; nullptr for none.
void set_help_piece_hook(std::function<void(HWND help)> hook);

}  // namespace ui::win32
