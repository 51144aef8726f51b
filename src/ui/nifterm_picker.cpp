/*
 * Lets the user choose a file and, only if its path converts to CP932, stores, shows and saves the
 * directory part.
 */
#include "ui/nifterm_picker.h"

#include <QDir>
#include <QLabel>

#include "platform/platform.h"
#include "settings/settings.h"
#include "settings/text.h"
#include "ui/cp932.h"
#include "ui/dialogs.h"

namespace ui {

void pick_nifterm_location(QWidget* parent, QLabel* lbl_nifterm) {
  FileDialogRequest request;
  if (!Settings.nifterm_dir.empty()) request.initial_dir = from_cp932(Settings.nifterm_dir);
  request.default_suffix = QStringLiteral("EXE");
  request.title = qs("Nifterm.EXE を選択して下さい");
  request.filter = QStringLiteral("Nifterm (nifterm.exe)|nifterm.exe");

  const std::optional<QString> chosen = open_file_dialog(parent, request);
  if (!chosen) return;
  // Separators become native first, because the path is split at kDirSeparator below.
  const std::optional<std::string> path = to_cp932(QDir::toNativeSeparators(*chosen));
  if (!path) {
    platform::message_box(
        platform::jp(u8"選ばれたファイルの場所には、このプログラムで扱えない文字が含まれています。"
                     u8"\nNifterm の位置は変わりません。"));
    return;
  }
  Settings.nifterm_dir = directory_part(*path, platform::kDirSeparator);
  // Converted back from Settings, so the label shows the directory as it is stored, not the
  // dialog's own text.
  lbl_nifterm->setText(from_cp932(Settings.nifterm_dir));
  save_settings();
}

}  // namespace ui
