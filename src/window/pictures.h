#pragma once
#include <QWidget>

namespace dialset {

// The client area: silver grey, enclosed by the blue frame. It draws the
// designed layout as one picture, controls and type together, at the largest
// zoom that fits its size, down to the zoom where the smallest type would
// become too small to read; below that it keeps its size and is scrolled.
class WorkArea : public QWidget {
  Q_OBJECT
 public:
  explicit WorkArea(QWidget* parent = nullptr);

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

  double zoom_ = 1.0;
  double smallestZoom_ = 1.0;
  QSizeF designPixels_;  // the designed size at zoom 1
};

// A hand that points towards the centre column. It keeps its left position in
// twips, which the indicator tick reads and moves.
class HandPicture : public QWidget {
  Q_OBJECT
 public:
  HandPicture(bool pointsRight, int colour, QWidget* parent = nullptr);

  void SetLeftTwips(int left);
  int LeftTwips() const { return leftTwips_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool pointsRight_;
  int colour_;
  int leftTwips_ = 0;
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
