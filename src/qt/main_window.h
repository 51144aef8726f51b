#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <map>
#include <string>

#include "settings/settings.h"
#include "window/face.h"

namespace ui::qt {

// The program's working window on Qt: the controls of FRM_MAIN, answering the window logic.
// A dialog underneath, for the default button and the access keys.
class MainWindow final : public QDialog, public Form {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The load handler; `compute_paths` sets app_dir and ini_path.
  void load(const std::function<void()>& compute_paths = init_paths);

  void collect_settings();
  void apply_settings();

  // What the exit button does after its save; the default ends the program.
  void set_end_program(std::function<void()> end) { end_program_ = std::move(end); }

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
  void end_program() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> end_program_;
  std::map<std::string, std::string> label_bytes_;  // the bytes the program put in each label
  // A button that took the keyboard by a press (its access key, a click), and where from.
  QPointer<QWidget> pressed_button_;
  QPointer<QWidget> focus_before_press_;
  QPointer<QWidget> focus_now_;
};

}  // namespace ui::qt
