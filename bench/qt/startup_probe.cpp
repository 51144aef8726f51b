// Starts as the program does and ends once the main window has painted: what start-up costs.

#include <QApplication>
#include <QTimer>

#include "probe.h"
#include "qt/program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const auto frm_main = ui::qt::start_program();
  return bench::quit_after_first_paint(frm_main.get());
}
