#pragma once
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "window/twips.h"

namespace dialset {

// The client area: silver grey, enclosed by the blue frame. It draws the
// designed layout as one picture, controls and type together, at the largest
// zoom that fits its size, down to the zoom where the smallest type would
// become too small to read; below that it keeps its size and is scrolled.
class WorkArea : public QWidget {
  Q_OBJECT
 public:
  explicit WorkArea(QWidget* parent = nullptr);

  // Before any control is made: the zoom that `shown` calls for, so that the
  // controls are placed at it and take its type size from the area as they
  // are made.
  void StartAtZoomFor(QSize shown, int widthTwips, int heightTwips);
  // Takes the designed size in twips, once every control stands on the area.
  void Fit(int widthTwips, int heightTwips);
  double Zoom() const { return zoom_; }
  double SmallestZoom() const { return smallestZoom_; }

  // The least height in pixels of any type in the window.
  static constexpr double kLegibleTypePixels = 7.0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ApplyZoom(double zoom);

  // A control on the area or inside a placed control of it, with its
  // designed place and type size, as Fit found them.
  struct Placed {
    QPointer<QWidget> control;
    QRect twips;
    std::optional<QRect> outerTwips;  // the place of the placed control it lies in
    double basePoints = 0;
  };

  double zoom_ = 1.0;
  double smallestZoom_ = 1.0;
  QSizeF designPixels_;  // the designed size at zoom 1
  std::vector<Placed> placed_;
};

// A hand that points towards the centre column. It keeps its left position in
// twips, which the indicator tick reads and moves. The widget spans the hand's
// whole swing, its home and one step towards the centre, and never moves: a
// swing repaints this small rectangle only, where moving a widget would make
// the window work out again which of the work area's controls cover which.
class HandPicture : public QWidget {
  Q_OBJECT
 public:
  // Places itself over the swing of a hand whose place at home is given.
  HandPicture(bool pointsRight, int colour, const TwipsRect& home, QWidget* parent);

  void SetLeftTwips(int left);
  int LeftTwips() const { return leftTwips_; }
  // Where the hand is drawn now, in the widget's pixels. It keeps its size
  // at home as it swings, so that rounding never makes it a pixel wider.
  QRect HandRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void DrawHand(QPainter& painter, double width, double height) const;

  bool pointsRight_;
  int colour_;
  TwipsRect home_;
  int leftTwips_;
  QPixmap image_;  // the hand at the size it was last drawn
};

// The product's mark in the top band.
class LogoPicture : public QWidget {
  Q_OBJECT
 public:
  explicit LogoPicture(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace dialset
