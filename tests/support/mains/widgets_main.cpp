#include <gtest/gtest.h>

#include <QApplication>

// One widget application for all tests of a program with windows, reports or
// icons (they lay out text with the fonts of a GUI application); offscreen
// unless told otherwise.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
