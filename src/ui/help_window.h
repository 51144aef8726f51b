#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace ui {

// The help file's text as the box shows it: every line followed by CR LF. `between_lines`
// runs after each line with the text read so far and may take it (leave it empty); what it did
// not take is returned. A file that cannot be read gives a short text that names it.
std::string read_help_text(const std::string& path,
                           const std::function<void(std::string& text)>& between_lines);

// Lets pending window events run during a long read, at most every few milliseconds, so that
// a line costs no pass through the event loop when nothing is waiting.
class EventPump final {
 public:
  EventPump();
  bool due() const;
  void run();  // lets the pending events run now
  void operator()() {
    if (due()) run();
  }

 private:
  long long next_ms_;
};

// The modal help window; each opening reads the help file afresh.
class HelpWindow final : public QDialog {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Fills the box from app_dir + the help file name.
  void load();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPlainTextEdit* txt_help_;
  QPushButton* cmd_close_;
};

}  // namespace ui
