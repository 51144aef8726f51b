/*
 * Builds the main dialog from the FRM_MAIN table and stands between its Qt widgets and the window
 * logic. A click goes out as the widget's object name through control_clicked, and the logic calls
 * back the Form methods here, which find the control by the same name. A name that fits no widget
 * reads as 0 or an empty string and is ignored on writing. The constructor's focus connection,
 * eventFilter and keyboard_control share three guarded pointers that remember where the keyboard
 * was before a button was pressed.
 */
#include "qt/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "platform/text.h"
#include "qt/builder.h"
#include "qt/convert.h"
#include "qt/dialogs.h"
#include "qt/edit_box.h"
#include "qt/help_window.h"
#include "qt/widgets.h"
#include "window/input.h"
#include "window/logic.h"
#include "window/tables.h"

namespace ui::qt {
namespace {

using platform::jp;

QString qname(const std::string& control) { return QString::fromStdString(control); }

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QDialog(parent), end_program_([] { QCoreApplication::exit(0); }) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The widgets must exist before the loops below, since findChildren connects only what is
  // already there.
  build_form(FRM_MAIN, this);
  // Every click goes to the window logic, which knows which control has a handler.
  for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
    connect(b, &QAbstractButton::clicked, this,
            [this, b] { control_clicked(*this, b->objectName().toStdString()); });
  }
  for (QPushButton* b : findChildren<QPushButton*>()) b->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { focus_now_ = now; });
  for (Picture* p : findChildren<Picture*>()) {
    connect(p, &Picture::clicked, this,
            [this, p] { control_clicked(*this, p->objectName().toStdString()); });
  }
}

MainWindow::~MainWindow() {
  // The children go after this class's members: what they report then has nowhere to go.
  disconnect(qApp, nullptr, this, nullptr);
  for (QPushButton* b : findChildren<QPushButton*>()) b->removeEventFilter(this);
}

void MainWindow::load(const std::function<void()>& compute_paths) {
  main_load(*this, compute_paths);
}

// The ui:: is needed: inside the class the plain name finds this member, which takes no argument,
// and not the free function.
void MainWindow::collect_settings() { ui::collect_settings(*this); }

void MainWindow::apply_settings() { ui::apply_settings(*this); }

double MainWindow::value(const std::string& control) const {
  const QString name = qname(control);
  if (const auto* box = findChild<const ValueCheckBox*>(name)) return box->value();
  if (const auto* option = findChild<const QRadioButton*>(name)) return option->isChecked();
  return 0;
}

// Neither setter emits clicked, so a value put here by the program starts no click handler. In an
// exclusive group Qt will not untick the checked option, so such a group is changed by setting
// another one to nonzero.
void MainWindow::set_value(const std::string& control, double value) {
  const QString name = qname(control);
  if (auto* box = findChild<ValueCheckBox*>(name)) box->setValue(value);
  if (auto* option = findChild<QRadioButton*>(name)) option->setChecked(value != 0);
}

std::string MainWindow::text(const std::string& control) const {
  const QString name = qname(control);
  if (const auto* box = findChild<const EditBox*>(name)) return box->bytes();
  if (const auto* label = findChild<const QLabel*>(name)) {
    // find, unlike operator[], adds no entry: for a label that set_text never filled, nullopt is
    // passed and box_bytes has only the shown text to go by.
    const auto put = label_bytes_.find(control);
    return box_bytes(utf16_of(label->text()),
                     put != label_bytes_.end() ? std::optional(put->second) : std::nullopt);
  }
  return {};
}

void MainWindow::set_text(const std::string& control, const std::string& cp932) {
  const QString name = qname(control);
  if (auto* box = findChild<EditBox*>(name)) box->put_bytes(cp932);
  auto* label = findChild<QLabel*>(name);
  if (label == nullptr) return;
  const QString shown = from_cp932(cp932);
  if (auto* path = qobject_cast<ElidedLabel*>(label)) {
    path->set_full_text(shown);
  } else {
    label->setText(shown);
  }
  // Given back byte for byte while the label shows them, as a box's are.
  label_bytes_[control] = cp932;
}

void MainWindow::settle_input() { qt::settle_input(this); }

void MainWindow::set_focus(const std::string& control) {
  if (auto* w = findChild<QWidget*>(qname(control))) w->setFocus(Qt::OtherFocusReason);
}

// A button pressed by mouse or access key has the focus by the time its handler runs, so the
// control that had it before is given instead. With the caret in an edit box and a click on a
// button, the answer is the box's name; had Tab led to the button, it would be the button's own.
// Focus in another window, or nowhere, gives an empty string.
std::string MainWindow::keyboard_control() const {
  QWidget* focused = QApplication::focusWidget();
  if (focused != nullptr && focused == pressed_button_ && focus_before_press_ != nullptr) {
    focused = focus_before_press_;
  }
  if (focused == nullptr || !isAncestorOf(focused)) return {};
  return focused->objectName().toStdString();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends the new focus widget its FocusIn before it reports the change, so focus_now_ is
  // still where the keyboard was.
  if (event->type() == QEvent::FocusIn) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason) {
      pressed_button_ = qobject_cast<QWidget*>(watched);
      focus_before_press_ = focus_now_;
    } else {
      // Focus that came by Tab, by set_focus or by the window's activation makes the button itself
      // the keyboard's place.
      pressed_button_ = nullptr;
    }
  } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusOut) {
    pressed_button_ = nullptr;  // the keyboard was on the button itself
  }
  return QDialog::eventFilter(watched, event);
}

FileChoice MainWindow::ask_file(const FileRequest& request) {
  FileDialogRequest dialog;
  dialog.title = from_cp932(request.title);
  dialog.filter = from_cp932(request.filter);
  dialog.default_suffix = from_cp932(request.default_extension);
  dialog.initial_dir = from_cp932(request.initial_dir);
  const std::optional<QString> chosen = open_file_dialog(this, dialog);
  if (!chosen) return {.cancelled = true, .path = std::nullopt};
  // Qt hands out paths with forward slashes, so they get the platform's separators before the
  // conversion.
  return {.cancelled = false, .path = to_cp932(QDir::toNativeSeparators(*chosen))};
}

void MainWindow::show_help() {
  HelpWindow help(this);
  help.load();
  help.exec();
}

void MainWindow::end_program() { end_program_(); }

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Escape would reject the dialog underneath; this window closes only on purpose.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void MainWindow::centre_on_screen() {
  const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  // With no screen at all the window is not moved.
  if (s == nullptr) return;
  // The frame is not known before the window is shown; the table's outer size stands for it.
  const Size outer{to_pixels(FRM_MAIN.width), to_pixels(FRM_MAIN.height)};
  move(qpoint(opening_place(FRM_MAIN, rect_of(s->geometry()), rect_of(s->availableGeometry()),
                            outer, kLogicalDpi)));
}

}  // namespace ui::qt
