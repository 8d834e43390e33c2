#include "window/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/colours.h"
#include "seams/indicator_state.h"
#include "window/indicator_accessible.h"
#include "window/qt_colours.h"
#include "window/twips.h"

namespace dialset {

namespace {
constexpr int kFramePixels = 4;
}

WorkArea::WorkArea(QWidget* parent) : QWidget(parent) {
  SetBackColour(*this, colour::SilverGrey);
  // The zoom is known from the start, so that placing a control finds it here
  // rather than looking for it in every widget above the area.
  setProperty(kZoomProperty, zoom_);
}

namespace {
// The controls on the area and those inside the indicator band.
std::vector<QWidget*> PlacedControls(QWidget& area) {
  std::vector<QWidget*> placed;
  for (QWidget* child : area.findChildren<QWidget*>())
    if (child->property(kTwipsPlaceProperty).isValid()) placed.push_back(child);
  return placed;
}

QSizeF DesignPixels(const QWidget& area, int widthTwips, int heightTwips) {
  return QSizeF(widthTwips * area.logicalDpiX() / double(kTwipsPerInch),
                heightTwips * area.logicalDpiY() / double(kTwipsPerInch));
}
}  // namespace

void WorkArea::StartAtZoomFor(QSize shown, int widthTwips, int heightTwips) {
  const QSizeF design = DesignPixels(*this, widthTwips, heightTwips);
  if (shown.isEmpty() || design.isEmpty()) return;
  // The least zoom is known once the controls are: Fit and the first resize
  // correct a zoom below it.
  const double zoom = std::min(shown.width() / design.width(), shown.height() / design.height());
  if (std::abs(zoom - zoom_) <= 1e-4) return;
  zoom_ = zoom;
  setProperty(kZoomProperty, zoom);
  QFont zoomed = font();
  zoomed.setPointSizeF(zoomed.pointSizeF() * zoom);
  setFont(zoomed);
}

void WorkArea::Fit(int widthTwips, int heightTwips) {
  designPixels_ = DesignPixels(*this, widthTwips, heightTwips);
  // Each control's place and the type size it was designed with, kept on
  // first sight: every change of zoom places them all again from these.
  std::vector<Placed> before = std::move(placed_);
  placed_.clear();
  double smallestType = 0;
  for (QWidget* control : PlacedControls(*this)) {
    const auto seen = std::find_if(before.begin(), before.end(),
                                   [control](const Placed& p) { return p.control == control; });
    // A control made at a zoom was designed at its type size without it.
    Placed placed{control, control->property(kTwipsPlaceProperty).toRect(), std::nullopt,
                  seen != before.end() ? seen->basePoints : control->font().pointSizeF() / zoom_};
    if (QWidget* outer = control->parentWidget()) {
      const QVariant outerPlace = outer->property(kTwipsPlaceProperty);
      if (outerPlace.isValid()) placed.outerTwips = outerPlace.toRect();
    }
    const double points = placed.basePoints;
    if (points > 0 && (smallestType == 0 || points < smallestType)) smallestType = points;
    placed_.push_back(placed);
  }
  const double smallestPixels = smallestType * logicalDpiY() / 72.0;
  smallestZoom_ = smallestPixels > 0 ? std::min(1.0, kLegibleTypePixels / smallestPixels) : 1.0;
  setMinimumSize(static_cast<int>(std::ceil(designPixels_.width() * smallestZoom_)),
                 static_cast<int>(std::ceil(designPixels_.height() * smallestZoom_)));
}

void WorkArea::resizeEvent(QResizeEvent*) {
  if (designPixels_.isEmpty()) return;
  const double fits = std::min(width() / designPixels_.width(), height() / designPixels_.height());
  const double zoom = std::max(smallestZoom_, fits);
  if (std::abs(zoom - zoom_) > 1e-4) ApplyZoom(zoom);
}

void WorkArea::ApplyZoom(double zoom) {
  zoom_ = zoom;
  setProperty(kZoomProperty, zoom);
  // The controls are on this area's screen: its pixels per inch are theirs.
  const double dx = logicalDpiX() * zoom;
  const double dy = logicalDpiY() * zoom;
  for (const Placed& placed : placed_) {
    QWidget* control = placed.control;
    if (!control) continue;
    const QRect& t = placed.twips;
    control->setGeometry(TwipsToPixelRect({t.x(), t.y(), t.width(), t.height()}, dx, dy,
                                          placed.outerTwips ? &*placed.outerTwips : nullptr));
    QFont font = control->font();
    font.setPointSizeF(placed.basePoints * zoom);
    control->setFont(font);
  }
}

void WorkArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(colour::SilverGrey));
  const int half = kFramePixels / 2;
  painter.setPen(
      QPen(ToQColor(colour::Frame), kFramePixels, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.drawRect(rect().adjusted(half, half, -half, -half));
}

namespace {
// Beyond the swing, so that a hand whose left edge and size are rounded to
// pixels apart never sticks out of its widget by the pixel they gain.
constexpr int kRoundingRoom = 30;

TwipsRect SwingOf(bool pointsRight, const TwipsRect& home) {
  TwipsRect swing = home;
  swing.width += kHandStep + kRoundingRoom;
  if (!pointsRight) swing.left -= kHandStep + kRoundingRoom;
  return swing;
}
}  // namespace

HandPicture::HandPicture(bool pointsRight, int colour, const TwipsRect& home, QWidget* parent)
    : QWidget(parent),
      pointsRight_(pointsRight),
      colour_(colour),
      home_(home),
      leftTwips_(home.left) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  PlaceInTwips(*this, SwingOf(pointsRight, home));
}

void HandPicture::SetLeftTwips(int left) {
  if (left == leftTwips_) return;
  leftTwips_ = left;
  // Asked of the opaque band it stands on, the repaint is of the band's small
  // rectangle alone; asked of the hand, which is see-through, it would be
  // drawn down from the window through every control of the work area. It is
  // painted at once, within the tick, rather than in one more turn of the
  // event loop.
  if (QWidget* band = parentWidget())
    band->repaint(geometry());
  else
    update();
  TellIndicatorMoved(*this);
}

QRect HandPicture::HandRect() const {
  const QRect swing = property(kTwipsPlaceProperty).toRect();
  const double perInch = logicalDpiX() * ZoomOf(*this);
  const int width =
      TwipsToPixels(home_.left + home_.width, perInch) - TwipsToPixels(home_.left, perInch);
  return {TwipsToPixels(leftTwips_, perInch) - TwipsToPixels(swing.x(), perInch), 0, width,
          height()};
}

void HandPicture::paintEvent(QPaintEvent*) {
  const QRect place = HandRect();
  const qreal ratio = devicePixelRatioF();
  // Drawn once at its size; a swing, ten times a second, is then a copy of
  // pixels rather than curves smoothed afresh.
  // Compared in device pixels, the size it is made with: at a ratio such as
  // 1.5 the size back in the widget's pixels is rounded and would never match.
  const QSize pixels = place.size() * ratio;
  if (image_.isNull() || image_.size() != pixels || image_.devicePixelRatio() != ratio) {
    image_ = QPixmap(pixels);
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::transparent);
    QPainter painter(&image_);
    DrawHand(painter, place.width(), place.height());
  }
  QPainter(this).drawPixmap(place.topLeft(), image_);
}

void HandPicture::DrawHand(QPainter& painter, double w, double h) const {
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawn pointing right, mirrored for the green side.
  if (!pointsRight_) {
    painter.translate(w, 0);
    painter.scale(-1, 1);
  }
  QPainterPath hand;
  hand.addRoundedRect(QRectF(w * 0.08, h * 0.30, w * 0.45, h * 0.48), w * 0.08, w * 0.08);
  QPainterPath finger;
  finger.addRoundedRect(QRectF(w * 0.40, h * 0.30, w * 0.54, h * 0.15), h * 0.07, h * 0.07);
  QPainterPath cuff;
  cuff.addRect(QRectF(0, h * 0.34, w * 0.12, h * 0.40));
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(ToQColor(colour_));
  painter.drawPath(hand.united(finger));
  painter.setBrush(Qt::white);
  painter.drawPath(cuff);
  painter.setPen(QPen(Qt::black, 0.8));
  for (int i = 1; i <= 2; ++i) {
    const double y = h * (0.45 + 0.11 * i);
    painter.drawLine(QPointF(w * 0.30, y), QPointF(w * 0.50, y));
  }
}

LogoPicture::LogoPicture(QWidget* parent) : QWidget(parent) {}

void LogoPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
  painter.setPen(QPen(ToQColor(colour::Frame), 2));
  painter.setBrush(ToQColor(colour::White));
  painter.drawRoundedRect(box, 6, 6);
  const double side = std::min(box.width(), box.height()) * 0.7;
  const QRectF dial(box.left() + box.height() * 0.15, box.center().y() - side / 2, side, side);
  painter.setBrush(ToQColor(colour::CodeBlueRow));
  painter.drawEllipse(dial);
  painter.setBrush(ToQColor(colour::Frame));
  for (int i = 0; i < 8; ++i) {
    const double angle = i * 3.14159265 / 4;
    const QPointF hole(dial.center().x() + std::cos(angle) * side * 0.32,
                       dial.center().y() + std::sin(angle) * side * 0.32);
    painter.drawEllipse(hole, side * 0.07, side * 0.07);
  }
  QFont font = painter.font();
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(ToQColor(colour::Frame));
  painter.drawText(box.adjusted(dial.width() + box.height() * 0.2, 0, 0, 0), Qt::AlignCenter,
                   QStringLiteral("DialSet"));
}

}  // namespace dialset
