// The program's entry: shows the main window.

#include <QApplication>

#include "qt/program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const auto frm_main = ui::qt::start_program();
  return QApplication::exec();
}
