#pragma once

#include <QDialog>
#include <QTextCursor>
#include <memory>
#include <string>

#include "window/event_pump.h"
#include "window/face.h"

class QPlainTextEdit;
class QPushButton;

namespace ui::qt {

// The modal help window; each opening reads the help file afresh.
class HelpWindow final : public QDialog, public HelpForm {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Fills the box from app_dir + the help file name.
  void load();

  void clear_text() override;
  void append_text(const std::string& cp932) override;
  bool events_due() const override;
  void run_events() override;
  void text_done() override;
  void load_started() override;
  void load_ended() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // At its fixed place from the screen's corner, moved just enough to lie on the screen.
  void place();

  QPlainTextEdit* txt_help_;
  QPushButton* cmd_close_;
  QTextCursor end_;
  EventPump pump_;
  std::unique_ptr<QObject> dropper_;  // while the text loads
};

}  // namespace ui::qt
