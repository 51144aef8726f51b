#include "ui/help_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <cerrno>

#include "platform/platform.h"
#include "settings/settings.h"
#include "ui/cp932.h"
#include "ui/form_builder.h"

namespace ui {
namespace {

constexpr int kPumpIntervalMs = 10;

QElapsedTimer& clock() {
  static QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return timer;
}

std::string unreadable_text(const std::string& path, int error) {
  using platform::jp;
  const std::string& what = jp(u8"ヘルプファイル");
  std::string text = error == ENOENT ? what + jp(u8"「") + path + jp(u8"」が見つかりません。")
                                     : platform::file_failure_text(
                                           what, path, jp(u8"を読み込めませんでした。"), error);
  std::string lines;
  for (char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  return lines + "\r\n";
}

}  // namespace

EventPump::EventPump() : next_ms_(clock().elapsed() + kPumpIntervalMs) {}

bool EventPump::due() const { return clock().elapsed() >= next_ms_; }

void EventPump::run() {
  // User input waits: the main window takes none while the help window is on its way.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  next_ms_ = clock().elapsed() + kPumpIntervalMs;
}

std::string read_help_text(const std::string& path,
                           const std::function<void(std::string& text)>& between_lines) {
  platform::LineReader in(path);
  if (!in.is_open()) return unreadable_text(path, in.error());
  std::string text;
  std::string line;
  while (in.next(line)) {
    text += line;
    text += "\r\n";
    between_lines(text);
  }
  if (in.error() != 0) text += unreadable_text(path, in.error());
  return text;
}

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setAttribute(Qt::WA_DeleteOnClose, false);
  build_form(FRM_HELP, this);
  txt_help_ = control<QPlainTextEdit>(this, "txt_help");
  cmd_close_ = control<QPushButton>(this, "cmd_close");
  txt_help_->installEventFilter(this);
  connect(cmd_close_, &QPushButton::clicked, this, &QDialog::accept);
  const QScreen* s = parent != nullptr ? parent->screen() : screen();
  const QPoint origin = s != nullptr ? s->geometry().topLeft() : QPoint();
  move(origin + QPoint(to_pixels(3810), to_pixels(1830)));
}

void HelpWindow::load() {
  // A long file goes into the box in pieces, with the pending events let run between them, so
  // no single step keeps the window system waiting.
  constexpr std::size_t kPieceBytes = 128 * 1024;
  QTextDocument* document = txt_help_->document();
  document->clear();
  document->setUndoRedoEnabled(false);
  QTextCursor end(document);
  auto put = [&](std::string& cp932) {
    QString piece = from_cp932(cp932);
    // The box keeps its lines apart by LF alone; a CR would start a line of its own.
    piece.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    end.insertText(piece);
    cp932.clear();
  };
  EventPump pump;
  // Without a program folder the name alone would be looked up in the current directory.
  const std::string path = app_dir.empty() ? std::string() : app_dir + kHelpFileName;
  std::string rest = read_help_text(path, [&](std::string& text) {
    if (text.size() < kPieceBytes && !pump.due()) return;
    put(text);
    pump();
  });
  put(rest);
  document->setUndoRedoEnabled(true);
  txt_help_->moveCursor(QTextCursor::Start);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txt_help_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter closes the window from the box too; Ctrl+Enter still breaks the line.
      if (key->modifiers() & Qt::ControlModifier) {
        txt_help_->insertPlainText(QStringLiteral("\n"));
      } else {
        cmd_close_->click();
      }
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace ui
