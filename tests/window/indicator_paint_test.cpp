#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <set>

#include "model/colours.h"
#include "window/pictures.h"
#include "window/qt_colours.h"
#include "window/twips.h"
#include "window_fixture.h"

namespace dialset::test {
namespace {

// Which widgets were painted or moved while it watched.
class PaintWatch : public QObject {
 public:
  PaintWatch() { qApp->installEventFilter(this); }
  ~PaintWatch() override { qApp->removeEventFilter(this); }

  std::set<QWidget*> painted;
  std::set<QWidget*> moved;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Paint) painted.insert(widget);
    if (event->type() == QEvent::Move) moved.insert(widget);
    return false;
  }
};

std::string NameOf(const QWidget* w) {
  return w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
}

class IndicatorPaintTest : public WindowTest {
 protected:
  QWidget& Band() { return *Find("IndicatorBand"); }

  // Shown and fully painted, its own timer stopped so that only the test ticks.
  void Show(int width, int height) {
    MainWindow& window = Window();
    window.findChild<QTimer*>("Timer1")->stop();
    window.resize(width, height);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Settle();
  }
  void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  void TickAndPaint(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      Window().Tick();
      Settle();
    }
  }
  // The painted widgets that are neither the band nor on it.
  std::vector<std::string> PaintedOffTheBand(const PaintWatch& watch) {
    std::vector<std::string> off;
    for (QWidget* widget : watch.painted)
      if (widget != &Band() && !Band().isAncestorOf(widget)) off.push_back(NameOf(widget));
    return off;
  }
};

// Moving or hiding a see-through widget on the work area made the window
// repaint the area and work out again what each of its hundreds of controls
// covers, ten times a second while a command waited.
TEST_F(IndicatorPaintTest, SwingingHandsRepaintTheirBandAloneAndNeverMove) {
  Show(1366, 768);
  PaintWatch watch;
  Window().Indicators().UploadBusy = true;
  Window().Indicators().DownloadBusy = true;
  TickAndPaint(4);

  EXPECT_TRUE(watch.painted.count(Find("ImgYellowHand")));
  EXPECT_TRUE(watch.painted.count(Find("ImgGreenHand")));
  EXPECT_EQ(PaintedOffTheBand(watch), std::vector<std::string>{});
  std::vector<std::string> moved;
  for (QWidget* widget : watch.moved) moved.push_back(NameOf(widget));
  EXPECT_EQ(moved, std::vector<std::string>{});
}

// A swing is painted within its tick: left to a later turn of the event
// loop it would wake a waiting command once more, ten times a second.
TEST_F(IndicatorPaintTest, ASwingIsPaintedWithinItsTick) {
  Show(1366, 768);
  Window().Indicators().DownloadBusy = true;
  for (int tick = 0; tick < 2; ++tick) {
    SCOPED_TRACE(testing::Message() << "tick " << tick);
    PaintWatch watch;
    Window().Tick();
    EXPECT_TRUE(watch.painted.count(Find("ImgGreenHand")));
    EXPECT_EQ(PaintedOffTheBand(watch), std::vector<std::string>{});
  }
}

TEST_F(IndicatorPaintTest, RunningSquaresAndShownShapesRepaintTheBandAlone) {
  Show(1920, 1080);
  MainWindow& window = Window();
  PaintWatch watch;
  window.SetIndicatorVisible(IndicatorElement::ReadDots, false);
  window.SetIndicatorVisible(IndicatorElement::YellowShape, false);
  Window().Indicators().UploadStreaming = true;
  TickAndPaint(3);
  window.SetIndicatorVisible(IndicatorElement::YellowShape, true);
  Settle();

  EXPECT_TRUE(watch.painted.count(Dot("PictureReadDevice", 2)));
  EXPECT_TRUE(watch.painted.count(Find("ShapeYellow")));
  EXPECT_EQ(PaintedOffTheBand(watch), std::vector<std::string>{});
}

struct WindowSize {
  int width;
  int height;
};

class IndicatorBandPlace : public IndicatorPaintTest,
                           public ::testing::WithParamInterface<WindowSize> {};

// The band paints the work area's grey over its whole rectangle: a control
// under it would vanish, and an indicator beyond it would be cut off.
TEST_P(IndicatorBandPlace, HoldsEveryIndicatorAndOverlapsNoOtherControl) {
  const WindowSize size = GetParam();
  Show(size.width, size.height);
  QWidget& band = Band();
  QWidget* area = band.parentWidget();
  ASSERT_TRUE(band.autoFillBackground());
  EXPECT_EQ(BackColourOf(band), colour::SilverGrey);

  for (QWidget* control : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (control == &band || control->isHidden()) continue;
    EXPECT_FALSE(control->geometry().intersects(band.geometry()))
        << NameOf(control) << " lies under the band at " << size.width << "x" << size.height;
  }
  std::vector<QWidget*> indicators{Find("ImgYellowHand"), Find("ImgGreenHand"), Find("ShapeYellow"),
                                   Find("ShapeGreen")};
  for (int i = 0; i < 8; ++i)
    indicators.insert(indicators.end(),
                      {Dot("PictureReadDevice", i), Dot("PictureStoreInDevice", i)});
  for (QWidget* indicator : indicators) {
    EXPECT_EQ(indicator->parentWidget(), &band) << NameOf(indicator);
    EXPECT_TRUE(band.rect().contains(indicator->geometry()))
        << NameOf(indicator) << " at " << size.width << "x" << size.height;
  }
  // A swung hand stays inside its own widget.
  Window().Indicators().UploadBusy = true;
  Window().Indicators().DownloadBusy = true;
  Window().Tick();
  for (const char* name : {"ImgYellowHand", "ImgGreenHand"}) {
    auto* hand = Find<HandPicture>(name);
    EXPECT_TRUE(hand->rect().contains(hand->HandRect())) << name << " swung";
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, IndicatorBandPlace,
                         ::testing::Values(WindowSize{640, 480}, WindowSize{1366, 768},
                                           WindowSize{1920, 1080}, WindowSize{3840, 2160}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace dialset::test
