// The GUI tests run inside one Qt application that lives as long as main().

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "qt/program.h"
#include "qt/wayland.h"

int main(int argc, char** argv) {
  // No display is needed, whoever runs the tests; an executable may bring its own screen.
#ifdef VSM_QT_PLATFORM
  qputenv("QT_QPA_PLATFORM", VSM_QT_PLATFORM);
#else
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
#ifdef VSM_QT_IM_MODULE
  qputenv("QT_IM_MODULE", VSM_QT_IM_MODULE);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  // Qt's file dialog keeps its layout in the user's settings: the tests keep theirs apart.
  // An executable that runs under a desktop's settings brings its own folder.
  QTemporaryDir config;
#ifndef VSM_OWN_CONFIG_HOME
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
#endif
  ui::qt::prepare_wayland();  // as the program does before Qt starts
  QApplication app(argc, argv);
#ifndef VSM_NO_TRANSLATION
  ui::qt::install_qt_translation();  // as the program does at start-up
#endif
  const int result = RUN_ALL_TESTS();
  // Qt 6.4's Wayland plugin can deadlock tearing down its display (~QWaylandDisplay waits for
  // its event thread, which waits in wl_display_read_events): the run ends here instead.
  if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
    config.remove();
    std::fflush(nullptr);
    std::_Exit(result);
  }
  return result;
}
