#pragma once

// The main window as a native dialog: FRM_MAIN's controls, answering the window logic.

#include <windows.h>

#include <functional>
#include <memory>

#include "settings/settings.h"
#include "win32/builder.h"
#include "window/logic.h"

namespace ui::win32 {

class MainWindow final : public Form {
 public:
  MainWindow();  // built, not yet shown; without a window when the system could not make one
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // The system's code for why the window could not be made (hwnd() is null), or 0.
  DWORD creation_error() const { return creation_error_; }
  const BuiltForm& built() const { return *built_; }
  void load(const std::function<void()>& compute_paths = init_paths) {
    main_load(*this, compute_paths);
  }
  void show();
  // What end_program does; by default the message loop ends.
  void on_end(std::function<void()> end) { end_ = std::move(end); }

  double value(const std::string& control) const override;
  void set_value(const std::string& control, double value) override;
  std::string text(const std::string& control) const override;
  void set_text(const std::string& control, const std::string& cp932) override;
  void set_focus(const std::string& control) override;
  std::string keyboard_control() const override;
  void settle_input() override;
  void centre_on_screen() override;
  FileChoice ask_file(const FileRequest& request) override;
  void show_help() override;
  void end_program() override { end_(); }

 private:
  static INT_PTR CALLBACK dialog_proc(HWND window, UINT message, WPARAM wp, LPARAM lp);
  INT_PTR handle(UINT message, WPARAM wp, LPARAM lp);
  void command(int id, int code);
  INT_PTR colour(HDC dc, HWND control);
  INT_PTR notify(const NMHDR& header);
  void set_icons(UINT dpi);

  HWND hwnd_ = nullptr;
  DWORD creation_error_ = 0;
  std::unique_ptr<BuiltForm> built_;
  HBRUSH back_ = nullptr;
  HICON small_icon_ = nullptr;
  HICON big_icon_ = nullptr;
  std::function<void()> end_;
  // A button that took the keyboard by a press (its access key, a click), and where from.
  HWND pressed_button_ = nullptr;
  HWND focus_before_press_ = nullptr;
  static LRESULT button_proc(HWND button, UINT message, WPARAM wp, LPARAM lp, void* self);
};

// The size at which the system draws a window's icon of kind `which` (ICON_SMALL: the title
// bar's, ICON_BIG: the task bar's and Alt+Tab's) at the window's `dpi`.
int icon_size(WPARAM which, UINT dpi);

// Runs the thread's messages through the dialog manager of `dialog` until WM_QUIT; its code.
int run_message_loop(HWND dialog);

}  // namespace ui::win32
