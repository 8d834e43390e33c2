#include <gtest/gtest.h>

#include <QApplication>

// Qt SQL finds its SQLite driver through the application's plugin paths; the
// report lays out its text with the fonts of a GUI application (offscreen).
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
