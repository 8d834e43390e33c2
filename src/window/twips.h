#pragma once
#include <QPoint>
#include <QRect>
#include <QVariant>
#include <QWidget>
#include <cmath>

namespace dialset {

// Positions are designed in twips, 1440 to the inch; the screen's logical DPI
// turns them into pixels, so the window keeps its proportions at any scaling.
// The work area draws the whole layout larger or smaller by its zoom, so that
// it fits the window: pixels per inch are the logical DPI times the zoom.
constexpr int kTwipsPerInch = 1440;

inline int TwipsToPixels(int twips, double pixelsPerInch) {
  return static_cast<int>(std::lround(twips * pixelsPerInch / kTwipsPerInch));
}
inline int TwipsToPixels(int twips, int logicalDpi) {
  return TwipsToPixels(twips, static_cast<double>(logicalDpi));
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

// The property that keeps a control's designed place, for a change of zoom,
// and the work area's property that holds the zoom.
constexpr const char* kTwipsPlaceProperty = "twipsPlace";
constexpr const char* kZoomProperty = "zoom";

// The zoom of the work area a control lies on; 1 elsewhere.
inline double ZoomOf(const QWidget& w) {
  const QWidget* area = w.parentWidget();
  const QVariant zoom = area ? area->property(kZoomProperty) : QVariant();
  return zoom.isValid() ? zoom.toDouble() : 1.0;
}

inline QRect ToPixels(const TwipsRect& r, const QWidget& w) {
  const double zoom = ZoomOf(w);
  const double dx = w.logicalDpiX() * zoom;
  const double dy = w.logicalDpiY() * zoom;
  const int left = TwipsToPixels(r.left, dx);
  const int top = TwipsToPixels(r.top, dy);
  // Right and bottom edges are converted too, so neighbours stay flush.
  return QRect(QPoint(left, top), QPoint(TwipsToPixels(r.left + r.width, dx) - 1,
                                         TwipsToPixels(r.top + r.height, dy) - 1));
}

inline void PlaceInTwips(QWidget& w, const TwipsRect& r) {
  w.setProperty(kTwipsPlaceProperty, QRect(r.left, r.top, r.width, r.height));
  w.setGeometry(ToPixels(r, w));
}

}  // namespace dialset
