/*
 * Shows the form at several window sizes and checks that its controls scale together, stay inside
 * the window and keep legible type, with scrolling taking over once the type would become too
 * small. Helpers collect the controls the layout has placed, name them and list the pairs that
 * overlap. The overlaps of the designed size must be gathered before the window is first shown,
 * while the zoom is still 1. The last test leaves sizes aside and checks the accessible names.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <set>

#include "model/field_table.h"
#include "window/pictures.h"
#include "window/twips.h"
#include "window/window_controls.h"
#include "window_fixture.h"

namespace dialset::test {
namespace {

// Every control the layout places on the work area.
std::vector<QWidget*> PlacedControls(QWidget& area) {
  std::vector<QWidget*> placed;
  // Uses isHidden and not isVisible: before the window is shown no child is visible, but only
  // those hidden on purpose count as hidden. The designed overlaps are collected at that moment
  // and would otherwise come out empty.
  for (QWidget* child : area.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->property(kTwipsPlaceProperty).isValid() && !child->isHidden())
      placed.push_back(child);
  return placed;
}

// A control without an object name is described by its class and its text, if it has one. Such
// names can repeat, which is why Overlaps adds the place.
std::string NameOf(const QWidget* w) {
  return w->objectName().isEmpty() ? w->metaObject()->className() + std::string(" ") +
                                         w->property("text").toString().toStdString()
                                   : w->objectName().toStdString();
}

// The pairs of controls that overlap, by their names and places.
std::set<std::pair<std::string, std::string>> Overlaps(const std::vector<QWidget*>& controls) {
  std::set<std::pair<std::string, std::string>> pairs;
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j)
      if (controls[i]->geometry().intersects(controls[j]->geometry())) {
        // The key uses the place in twips, not the pixel geometry, so a pair has the same key at
        // every zoom and the sets from two window sizes can be compared.
        const QRect a = controls[i]->property(kTwipsPlaceProperty).toRect();
        const QRect b = controls[j]->property(kTwipsPlaceProperty).toRect();
        auto key = std::pair(
            NameOf(controls[i]) + "@" + std::to_string(a.x()) + "," + std::to_string(a.y()),
            NameOf(controls[j]) + "@" + std::to_string(b.x()) + "," + std::to_string(b.y()));
        // Orders the two names, so that a pair keeps its key even if the children are listed in
        // another order.
        if (key.second < key.first) std::swap(key.first, key.second);
        pairs.insert(key);
      }
  return pairs;
}

// A point is 1/72 inch, so 9 points at 96 dots per inch are 12 pixels. The font must be set in
// points, since pointSizeF is -1 for one set in pixels.
double TypePixels(const QWidget& w) {
  return w.font().pointSizeF() * w.logicalDpiY() / 72.0;
}

struct ScreenSize {
  int width;
  int height;
};

// Serves both TEST_P and TEST_F; only the TEST_P may call GetParam, as the others have no
// parameter.
class FitTest : public WindowTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  // Reaches the work area as the parent of a control known to lie on it; the cast relies on that
  // parent.
  WorkArea& Area() { return *static_cast<WorkArea*>(Find("ComboCOMPORT")->parentWidget()); }
  QScrollArea& Scroller() { return *Window().findChild<QScrollArea*>(); }

  void ShowAt(int width, int height) {
    MainWindow& window = Window();
    window.resize(width, height);
    window.show();
    // Lets the pending resize and layout events run, so that zoom and geometry are up to date. The
    // check after it fails if the platform did not grant the requested size.
    QApplication::processEvents();
    ASSERT_EQ(window.size(), QSize(width, height));
  }
};

TEST_P(FitTest, TheWholeFormFitsTheWindowWithNoScrollBarAndNoNewOverlap) {
  // Pairs that already overlap by design are allowed later; only pairs that scaling brings
  // together fail.
  const std::set<std::pair<std::string, std::string>> designed = Overlaps(PlacedControls(Area()));
  ASSERT_DOUBLE_EQ(Area().Zoom(), 1.0);  // not yet shown: the designed size

  const ScreenSize size = GetParam();
  ShowAt(size.width, size.height);
  MainWindow& window = Window();
  EXPECT_FALSE(Scroller().horizontalScrollBar()->isVisible());
  EXPECT_FALSE(Scroller().verticalScrollBar()->isVisible());

  std::vector<QWidget*> musts;
  for (const auto& field : Fields()) {
    if (field.kind == FieldKind::AtSource) continue;  // never shown
    musts.push_back(Find(field.greenControl));
    musts.push_back(Find(field.yellowControl));
  }
  for (const char* name :
       {"CmdStoreNextValues", "CmdReadDevice", "CmdVerify", "CommClearYellowArea", "Com_Cancel",
        "CmdExit", "CmdSendYellow2Green", "CommStorePalette", "CmdReadPalette", "ComboCOMPORT",
        "ComboStorePalette", "ComboReadPalette", "LabelStatus", "LabelDifferences"})
    musts.push_back(Find(name));
  for (QWidget* control : musts) {
    // Geometry is relative to the work area, so the place is mapped to the window; a control
    // scrolled out of sight would then lie outside the window's rectangle.
    const QRect place(control->mapTo(&window, QPoint(0, 0)), control->size());
    EXPECT_TRUE(window.rect().contains(place))
        << NameOf(control) << " at " << place.x() << "," << place.y() << " in " << size.width << "x"
        << size.height;
  }
  for (const auto& pair : Overlaps(PlacedControls(Area())))
    EXPECT_TRUE(designed.count(pair)) << pair.first << " overlaps " << pair.second;

  // The form takes the full height (or width, whichever is tighter).
  const QRect lowest = Find("LabelDifferences")->geometry();
  const double designWidth = TwipsToPixels(kWorkAreaWidth, window.logicalDpiX());
  const double designHeight = TwipsToPixels(kWorkAreaHeight, window.logicalDpiY());
  // The tighter direction decides. If the area were 1.2 times the design's width but 1.1 times its
  // height, the zoom would have to be 1.1.
  EXPECT_NEAR(Area().Zoom(), std::min(Area().width() / designWidth, Area().height() / designHeight),
              0.01);
  EXPECT_GT(lowest.bottom(), Area().height() * 0.95);
}

INSTANTIATE_TEST_SUITE_P(Screens, FitTest,
                         ::testing::Values(ScreenSize{1366, 768}, ScreenSize{1920, 1080},
                                           ScreenSize{3840, 2160}),
                         [](const auto& info) {
                           // Gives test names such as 1366x768 in place of a bare index.
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

TEST_F(FitTest, TypeStaysLegibleOnASmallLaptopScreen) {
  ShowAt(1366, 768);
  for (QWidget* control : PlacedControls(Area()))
    EXPECT_GE(TypePixels(*control), WorkArea::kLegibleTypePixels) << NameOf(control);
}

TEST_F(FitTest, BelowTheLegibleSizeTheFormScrollsInsteadOfShrinking) {
  ShowAt(640, 480);
  // The zoom stops at its lower limit, and the form, now taller than the window, needs the scroll
  // bar.
  EXPECT_DOUBLE_EQ(Area().Zoom(), Area().SmallestZoom());
  EXPECT_LT(Area().SmallestZoom(), 1.0);
  EXPECT_TRUE(Scroller().verticalScrollBar()->isVisible());
  // Starts above any real type size, so the first control replaces it. The minimum must then match
  // the legible size itself, which shows that the limit is no higher than the smallest type
  // requires.
  double smallest = 1e9;
  for (QWidget* control : PlacedControls(Area()))
    smallest = std::min(smallest, TypePixels(*control));
  EXPECT_NEAR(smallest, WorkArea::kLegibleTypePixels, 0.01);
}

TEST_F(FitTest, AHandKeepsItsPlaceInTwipsAtEveryZoom) {
  auto* hand = Find<HandPicture>("ImgYellowHand");
  // One window goes through all three sizes, up, down and up again, so rounding that built up from
  // one resize to the next would show.
  for (const QSize size : {QSize(1920, 1080), QSize(1366, 768), QSize(3840, 2160)}) {
    ShowAt(size.width(), size.height());
    // Pixels per twip. With 1440 twips to the inch, 96 dots per inch and a zoom of 1.5 give 0.1,
    // so the hand's 480 twips become 48 pixels.
    const double perTwip = hand->logicalDpiX() * Area().Zoom() / kTwipsPerInch;
    // The timer's tick moves the hand in twips; the zoom turns that into pixels.
    const QRect place = PlaceInArea(*hand);
    EXPECT_NEAR(place.x(), hand->LeftTwips() * perTwip, 1.0) << size.width();
    EXPECT_NEAR(place.y(), 1560 * perTwip, 1.0) << size.width();
    EXPECT_NEAR(place.width(), 480 * perTwip, 1.0) << size.width();
  }
}

TEST_F(WindowTest, EveryFieldHasAnAccessibleNameThatSaysItsAreaRowAndColumn) {
  Window();
  EXPECT_EQ(Find("TxtRedButtNewPhNr1")->accessibleName(), "Green Area, CALL Button, Phone # 1");
  // A light's name also carries its state, here no letter and the colour of the cell.
  EXPECT_EQ(Find("CmdCodeBlueButtLight")->accessibleName(),
            "Yellow Area, Code Blue, Light: none, pale blue");
  EXPECT_EQ(Find("TxtStaffINButtNewPhNr")->accessibleName(), "Green Area, Presence IN, Phone #");
  EXPECT_EQ(Find("ComboNewMonth")->accessibleName(), "Green Area, Inst. Date, Month");
  EXPECT_EQ(Find("CmdStoreNextValues")->accessibleName(), "STORE into Device");

  std::set<QString> names;
  for (const auto& field : Fields())
    for (QWidget* control : {Find(field.greenControl), Find(field.yellowControl)}) {
      // insert reports false for a name already present. Both areas go into one set, so a field
      // and its twin must differ in name too.
      EXPECT_TRUE(names.insert(control->accessibleName()).second)
          << "twice: " << control->accessibleName().toStdString();
    }
  // Every control that takes input or shows a value can be found by a name.
  QWidget* area = Find("ComboCOMPORT")->parentWidget();
  for (QWidget* control : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const bool input = qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
                       qobject_cast<QAbstractButton*>(control) ||
                       control->objectName() == "LabelStatus";
    if (!input) continue;
    // The status line is named by its text, empty at rest, and found by its
    // description.
    const QString name = !control->accessibleName().isEmpty() ? control->accessibleName()
                         : qobject_cast<QAbstractButton*>(control)
                             ? static_cast<QAbstractButton*>(control)->text()
                             : control->accessibleDescription();
    // Trimmed, so a name made only of blanks fails as well.
    EXPECT_FALSE(name.trimmed().isEmpty()) << NameOf(control);
  }
}

}  // namespace
}  // namespace dialset::test
