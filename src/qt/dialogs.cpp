#include "qt/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <memory>

#include "platform/message.h"
#include "qt/convert.h"
#include "qt/wayland.h"
#include "window/face.h"

namespace ui::qt {
namespace {

FileDialog& file_dialog_override() {
  static FileDialog dialog;
  return dialog;
}

// The messages carry their own line breaks, placed where a Japanese reader expects them.
// QMessageBox turns word wrap on whenever a text is wider than half the screen and would break
// lines by itself, inside a word or before a lone "ん。"; so each time it has sized itself, the
// wrap goes off again and the box takes the size of the lines as written. It also leaves the
// title only 50 pixels beside it, which a window manager fills with its icon and buttons and
// then cuts the title; the box is made as wide as the whole title needs, as Windows makes it.
class MessageBox final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  bool event(QEvent* event) override {
    const bool result = QMessageBox::event(event);
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::LayoutRequest:  // a new font or style: QMessageBox sizes itself again
      case QEvent::WindowTitleChange:
        if (isVisible()) fit();
        break;
      default:
        break;
    }
    return result;
  }

 private:
  void fit() {
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label != nullptr && label->wordWrap()) {
      label->setWordWrap(false);
      layout()->activate();
      const QSize needed = layout()->totalMinimumSize();
      setFixedSize(std::max(width(), needed.width()), needed.height());
    }
    if (width() < title_width()) setFixedWidth(title_width());
    // As QMessageBox does after sizing itself, lest the new size start another round.
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
  }

  // Most window managers draw the title in bold and centre it between the window's icon and up
  // to three buttons, each about as wide as the bar is high: that room on both sides.
  int title_width() const {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int bar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int room = QFontMetrics(font).horizontalAdvance(windowTitle()) + 2 * 3 * bar;
    return std::max(room, own_title_bar_width(windowTitle()));
  }
};

// Qt asks for its words of the file types ("Folder", "Drive", "Shortcut") under the icon
// provider's name, where Qt's Japanese texts of this Qt have none; they hold the same words under
// the file dialog's name, where Qt 5 asked. Called from the file system model's own thread.
class FileTypes final : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override {
    return QCoreApplication::translate("QFileDialog",
                                       QFileIconProvider::type(info).toUtf8().constData());
  }
};

// Made after the dialog's model, so it outlives the model and its thread.
class FileTypesOwner final : public QObject {
 public:
  using QObject::QObject;
  FileTypes types;
};

constexpr int kTypeColumn = 2;  // QFileSystemModel's columns: name, size, type, date

}  // namespace

QMessageBox* make_message_box(QWidget* parent, const QString& text) {
  auto* box = new MessageBox(QMessageBox::NoIcon, QString::fromUtf8(kAppTitle), text,
                             QMessageBox::Ok, parent);
  box->setTextFormat(Qt::PlainText);
  return box;
}

QWidget* message_owner() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  // A Wayland compositor hands the keyboard over a moment after a window shows, and may not yet
  // have: the owner is then the window on screen, so that the box is still its transient and
  // the keyboard goes back to it when the box closes.
  const QWidgetList windows = QApplication::topLevelWidgets();
  const auto shown = std::ranges::find_if(windows, [](const QWidget* w) {
    return w->isVisible() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup;
  });
  return shown != windows.end() ? *shown : nullptr;
}

void install_message_box() {
  platform::set_message_handler([](const std::string& cp932_text) {
    const QPointer<QWidget> owner = message_owner();
    std::unique_ptr<QMessageBox> box(make_message_box(owner, from_cp932(cp932_text)));
    box->exec();
    box.reset();
    // The keyboard goes back to the owner, where Qt puts it on the control that had it. A Wayland
    // compositor hands it back to a transient's parent itself, and a client may not take it
    // there; other window systems may leave no window active.
    if (owner != nullptr && owner->isVisible() && QApplication::activeWindow() == nullptr &&
        !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
      owner->activateWindow();
    }
  });
}

void set_file_dialog(FileDialog dialog) { file_dialog_override() = std::move(dialog); }

QFileDialog* make_file_dialog(QWidget* parent, const FileDialogRequest& request) {
  auto* dialog = new QFileDialog(parent, request.title);
  // Qt's own dialog everywhere: it takes the filter without regard to letter case, as the
  // Windows dialog does, and a typed name of a file that does not exist.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setIconProvider(&(new FileTypesOwner(dialog))->types);
  // Qt makes the type column as wide as "mp3Folder"; a type such as 「DOS/Windows 実行ファイル」
  // needs its whole width.
  if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
    details->header()->setSectionResizeMode(kTypeColumn, QHeaderView::ResizeToContents);
  }
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
  const qsizetype bar = request.filter.indexOf(QLatin1Char('|'));
  const QString description = request.filter.left(bar);
  const QString pattern = bar < 0 ? QString() : request.filter.mid(bar + 1);
  const QString shown_pattern = QStringLiteral("(%1)").arg(pattern);
  dialog->setNameFilter(description.endsWith(shown_pattern)
                            ? description
                            : QStringLiteral("%1 %2").arg(description, shown_pattern));
  dialog->setDefaultSuffix(request.default_suffix);
  if (!request.initial_dir.isEmpty()) dialog->setDirectory(request.initial_dir);
  return dialog;
}

std::optional<QString> open_file_dialog(QWidget* parent, const FileDialogRequest& request) {
  if (file_dialog_override()) return file_dialog_override()(parent, request);
  std::unique_ptr<QFileDialog> dialog(make_file_dialog(parent, request));
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  return dialog->selectedFiles().value(0);
}

}  // namespace ui::qt
