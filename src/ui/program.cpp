/*
 * Builds the main window, which needs an existing QApplication, and gives the caller ownership.
 */
#include "ui/program.h"

#include <QApplication>
#include <QIcon>

#include "ui/dialogs.h"

namespace ui {

std::unique_ptr<MainWindow> start_program() {
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/vsm/velmora.png")));
  QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
  install_message_box();
  auto frm_main = std::make_unique<MainWindow>();
  // Loaded before showing, so the window first appears filled in and centred.
  frm_main->load();
  frm_main->show();
  return frm_main;
}

}  // namespace ui
