#include <gtest/gtest.h>

#include <QCoreApplication>

// One application for all tests of a program without widgets: the real link
// needs its event loop for its waits, and Qt SQL finds its drivers through
// the application's plugin paths.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
