// The floor for start-up: a bare Qt window of the same size, ended once it has painted.

#include <QApplication>
#include <QWidget>

#include "probe.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(509, 401);
  window.setWindowTitle(QStringLiteral("bare"));
  window.show();
  return bench::quit_after_first_paint(&window);
}
