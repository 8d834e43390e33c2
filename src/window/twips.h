#pragma once
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cmath>

namespace dialset {

// Positions are designed in twips, 1440 to the inch; the screen's logical DPI
// turns them into pixels, so the window keeps its proportions at any scaling.
constexpr int kTwipsPerInch = 1440;

inline int TwipsToPixels(int twips, int logicalDpi) {
  return static_cast<int>(std::lround(static_cast<double>(twips) * logicalDpi / kTwipsPerInch));
}

inline int PixelsToTwips(int pixels, int logicalDpi) {
  return static_cast<int>(std::lround(static_cast<double>(pixels) * kTwipsPerInch / logicalDpi));
}

// A rectangle in twips.
struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

inline QRect ToPixels(const TwipsRect& r, const QWidget& w) {
  const int dx = w.logicalDpiX();
  const int dy = w.logicalDpiY();
  const int left = TwipsToPixels(r.left, dx);
  const int top = TwipsToPixels(r.top, dy);
  // Right and bottom edges are converted too, so neighbours stay flush.
  return QRect(QPoint(left, top), QPoint(TwipsToPixels(r.left + r.width, dx) - 1,
                                         TwipsToPixels(r.top + r.height, dy) - 1));
}

inline void PlaceInTwips(QWidget& w, const TwipsRect& r) {
  w.setGeometry(ToPixels(r, w));
}

}  // namespace dialset
