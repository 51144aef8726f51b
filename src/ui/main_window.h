#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "settings/settings.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {

class ValueCheckBox;

// The program's working window: every choice of Settings, the three main buttons and the
// Nifterm location. A dialog underneath, for the default button and the access keys.
class MainWindow final : public QDialog {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The load handler: paths, defaults from the controls, the settings file, back to the
  // controls, centred. `compute_paths` sets app_dir and ini_path.
  void load(const std::function<void()>& compute_paths = init_paths);

  void collect_settings();
  void apply_settings();

  void cmd_go_click(int index);
  void image1_click();
  void cmd_nifterm_click();

  // What the exit button does after its save; the default ends the program.
  void set_end_program(std::function<void()> end) { end_program_ = std::move(end); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void centre_on_screen();

  std::array<ValueCheckBox*, 19> chk_news_{};  // 1 to 18
  ValueCheckBox* chk_mn150_;
  ValueCheckBox* chk_midoku_;
  std::array<QRadioButton*, 2> opt_type_;
  std::array<QRadioButton*, 2> opt_midoku_;
  QLineEdit* txt_midoku_;
  QLineEdit* txt_id_;
  QLineEdit* txt_pass_;
  QLineEdit* txt_script_;
  QLabel* lbl_nifterm_;
  QPushButton* cmd_nifterm_;
  std::function<void()> end_program_;
};

}  // namespace ui
