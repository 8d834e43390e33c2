#include <gtest/gtest.h>

#include <QCoreApplication>

// The real link needs an event loop for its waits: one application for all tests.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
