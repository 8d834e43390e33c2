#include <gtest/gtest.h>

#include <QGuiApplication>

// One application for all tests of a program that draws without widgets (a
// PDF needs fonts, and fonts need a QGuiApplication); offscreen, as ctest
// sets it.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
