// The program's entry: shows the main window.

#include <QApplication>
#include <QIcon>

#include "ui/dialogs.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/vsm/velmora.png")));
  QApplication::setDesktopFileName(QStringLiteral("velmora"));
  ui::install_message_box();
  // Declared after app, so it is destroyed before it when main returns: Qt widgets need a living
  // QApplication from construction to destruction.
  ui::MainWindow frm_main;
  frm_main.load();
  frm_main.show();
  return QApplication::exec();
}
