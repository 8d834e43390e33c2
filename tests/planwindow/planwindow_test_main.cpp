#include <gtest/gtest.h>

#include <QApplication>

// The panel and the prompt are real widgets; the report lays out its text with
// the fonts of a GUI application; Qt SQL finds its driver through the
// application's plugin paths.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
