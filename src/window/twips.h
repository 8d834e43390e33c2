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

// The zoom of the work area a control lies on, directly or inside a placed
// control of it; 1 elsewhere.
inline double ZoomOf(const QWidget& w) {
  for (const QWidget* outer = w.parentWidget(); outer; outer = outer->parentWidget()) {
    const QVariant zoom = outer->property(kZoomProperty);
    if (zoom.isValid()) return zoom.toDouble();
  }
  return 1.0;
}

// A place in pixels at `dx` and `dy` pixels per inch (the logical DPI times
// the zoom), inside a placed control whose own place is `outer`, if any.
inline QRect TwipsToPixelRect(const TwipsRect& r, double dx, double dy,
                              const QRect* outer = nullptr) {
  const int left = TwipsToPixels(r.left, dx);
  const int top = TwipsToPixels(r.top, dy);
  // Right and bottom edges are converted too, so neighbours stay flush.
  QRect pixels(QPoint(left, top), QPoint(TwipsToPixels(r.left + r.width, dx) - 1,
                                         TwipsToPixels(r.top + r.height, dy) - 1));
  if (outer) pixels.translate(-TwipsToPixels(outer->x(), dx), -TwipsToPixels(outer->y(), dy));
  return pixels;
}

// Places are twips from the work area's corner. A control inside another
// placed control (the indicator band) takes the same pixels as it would on
// the work area itself: both corners are rounded from the area's corner.
inline QRect ToPixels(const TwipsRect& r, const QWidget& w) {
  const double zoom = ZoomOf(w);
  const QWidget* outer = w.parentWidget();
  const QVariant outerPlace = outer ? outer->property(kTwipsPlaceProperty) : QVariant();
  const QRect o = outerPlace.isValid() ? outerPlace.toRect() : QRect();
  return TwipsToPixelRect(r, w.logicalDpiX() * zoom, w.logicalDpiY() * zoom,
                          outerPlace.isValid() ? &o : nullptr);
}

inline void PlaceInTwips(QWidget& w, const TwipsRect& r) {
  w.setProperty(kTwipsPlaceProperty, QRect(r.left, r.top, r.width, r.height));
  w.setGeometry(ToPixels(r, w));
}

}  // namespace dialset
