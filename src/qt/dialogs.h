#pragma once

// The modal boxes of the program behind small seams, so tests answer them from a script.

#include <QString>
#include <functional>
#include <optional>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace ui::qt {

// The box every message of the program appears in: the text, one OK button, the title.
QMessageBox* make_message_box(QWidget* parent, const QString& text);

// The window a message belongs to: the modal one, else the active one, else the one on screen.
QWidget* message_owner();

// Shows the core's messages in that box, modal to and transient for message_owner().
void install_message_box();

struct FileDialogRequest {
  QString title;
  QString filter;  // "description|pattern"
  QString default_suffix;
  QString initial_dir;  // empty: the dialog chooses where it starts
};

// A chosen path (possibly empty), or nothing when the user cancelled.
using FileDialog = std::function<std::optional<QString>(QWidget* parent, const FileDialogRequest&)>;

// Replaces the file-open dialog; nullptr restores the real one.
void set_file_dialog(FileDialog dialog);
std::optional<QString> open_file_dialog(QWidget* parent, const FileDialogRequest& request);

// The real dialog, set up but not shown.
QFileDialog* make_file_dialog(QWidget* parent, const FileDialogRequest& request);

}  // namespace ui::qt
