#pragma once
#include <QWidget>

namespace dialset {

// The client area: silver grey, enclosed by the blue frame.
class WorkArea : public QWidget {
  Q_OBJECT
 public:
  explicit WorkArea(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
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
