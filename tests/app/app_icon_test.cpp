#include "app/app_icon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

namespace dialset {
namespace {

// The icon is an SVG built into the program: it draws at any size only when
// the picture is there and Qt's SVG icon plugin reads it.
TEST(ApplicationIcon, DrawsTheFramedPictureAtSmallAndLargeSizes) {
  const QIcon icon = ApplicationIcon();
  ASSERT_FALSE(icon.isNull());
  for (const int size : {16, 48, 256}) {
    const QImage image = icon.pixmap(size, size).toImage();
    ASSERT_EQ(image.size(), QSize(size, size)) << size;
    // The telephone fills the middle; the rounded corners stay clear.
    EXPECT_EQ(image.pixelColor(size / 2, size * 70 / 100).alpha(), 255) << size;
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << size;
    // The window's blue frame, 6 units of 128 in from the left edge, where
    // a pixel lies wholly inside it.
    if (size >= 48) {
      EXPECT_EQ(image.pixelColor(size * 6 / 128, size / 2), QColor(0, 0, 255)) << size;
    }
  }
}

}  // namespace
}  // namespace dialset
