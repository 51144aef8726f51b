// The program's entry: shows the main window.

#include <QApplication>

#include "qt/program.h"
#include "qt/wayland.h"

int main(int argc, char** argv) {
  ui::qt::prepare_wayland();
  QApplication app(argc, argv);
  const auto frm_main = ui::qt::start_program();
  return QApplication::exec();
}
