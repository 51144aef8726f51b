#include "qt/help_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>
#include <string>

#include "platform/text.h"
#include "qt/builder.h"
#include "qt/convert.h"
#include "qt/widgets.h"
#include "window/help_ahead.h"
#include "window/tables.h"

namespace ui::qt {
HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setAttribute(Qt::WA_DeleteOnClose, false);
  build_form(FRM_HELP, this);
  txt_help_ = control<QPlainTextEdit>(this, "txt_help");
  cmd_close_ = control<QPushButton>(this, "cmd_close");
  txt_help_->installEventFilter(this);
  connect(cmd_close_, &QPushButton::clicked, this, &QDialog::accept);
  place();
}

void HelpWindow::place() {
  const QScreen* s = parentWidget() != nullptr ? parentWidget()->screen() : screen();
  if (s == nullptr) return;
  // The frame's size is known once the window exists; before, the client size stands for it.
  const QSize frame = frameGeometry().size();
  move(qpoint(opening_place(FRM_HELP, rect_of(s->geometry()), rect_of(s->availableGeometry()),
                            {frame.width(), frame.height()}, kLogicalDpi)));
}

void HelpWindow::showEvent(QShowEvent* event) {
  place();
  QDialog::showEvent(event);
}

namespace {

// The text of a piece as the box takes it; runs on the reading thread.
QString box_text(const std::string& cp932) {
  // The box keeps its lines apart by LF alone; a CR would start a line of its own. Dropped
  // from the bytes, where it is cheaper: no byte of a two-byte character is a CR.
  std::string lines;
  lines.reserve(cp932.size());
  for (std::size_t start = 0; start < cp932.size();) {
    std::size_t end = cp932.find("\r\n", start);
    if (end == std::string::npos) end = cp932.size();
    lines.append(cp932, start, end - start);
    start = end + 1;  // the LF is kept
  }
  // Through UTF-8, which Qt decodes fastest; a piece with a broken character goes the long way,
  // which shows the rest of its line.
  const std::optional<std::string> utf8 = platform::cp932_to_utf8(lines);
  return utf8 ? QString::fromUtf8(utf8->data(), static_cast<qsizetype>(utf8->size()))
              : from_cp932(lines);
}

}  // namespace

void HelpWindow::load() {
  help_load_ahead(*this, box_text, [this](const QString& text) { end_.insertText(text); });
}

void HelpWindow::clear_text() {
  QTextDocument* document = txt_help_->document();
  document->clear();
  document->setUndoRedoEnabled(false);
  end_ = QTextCursor(document);
  pump_ = EventPump();
}

void HelpWindow::append_text(const std::string& cp932) { end_.insertText(box_text(cp932)); }

bool HelpWindow::events_due() const { return pump_.due(); }

void HelpWindow::run_events() {
  // Painting and timers go on; the keys and clicks of the wait reach the dropper.
  QCoreApplication::processEvents();
  pump_.ran();
}

namespace {

// Takes the keys, clicks, input-method text and drags that come while the help text loads, so
// that none lands in either window once it is in; a drag left unaccepted tells its source that
// nothing was taken.
class InputDropper final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::InputMethod:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::DragLeave:
      case QEvent::Drop:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

void HelpWindow::load_started() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  dropper_ = std::make_unique<InputDropper>();
  qApp->installEventFilter(dropper_.get());
}

void HelpWindow::load_ended() {
  // What the window system still holds of the wait is handed out, and dropped, first.
  QCoreApplication::processEvents();
  dropper_.reset();
  QApplication::restoreOverrideCursor();
}

void HelpWindow::text_done() {
  txt_help_->document()->setUndoRedoEnabled(true);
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

}  // namespace ui::qt
