// The GUI tests run inside one Qt application that lives as long as main().

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  // No display is needed, whoever runs the tests.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
