// The GUI tests run inside one Qt application that lives as long as main().

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "qt/program.h"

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
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  QApplication app(argc, argv);
#ifndef VSM_NO_TRANSLATION
  ui::qt::install_qt_translation();  // as the program does at start-up
#endif
  return RUN_ALL_TESTS();
}
