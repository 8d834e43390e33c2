/*
 * Compares the window with fixed expectations for its look: positions in twips, background and
 * text colours, captions, labels, tooltips and the frame round the work area. A table of cases
 * drives the position and colour test, with one run per entry. The other tests find widgets by
 * name or collect the labels, and the last one samples pixels from a rendered picture.
 */
#include <QAbstractButton>
#include <QImage>
#include <QLabel>

#include "model/colours.h"
#include "model/field_table.h"
#include "window/qt_colours.h"
#include "window/twips.h"
#include "window_fixture.h"

namespace dialset::test {
namespace {

// One expected control. Positions are in twips, so the same table holds at any screen resolution;
// without a value in back the colour is not checked, as for the hands and ComboCOMPORT.
struct PlaceCase {
  const char* name;
  int index;  // of a square in its row; -1 for a single control
  int left;   // twips
  int top;
  std::optional<int> back;
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter, so a
// failing case shows its control, such as "PictureReadDevice 7", instead of raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.name << (c.index >= 0 ? " " + std::to_string(c.index) : std::string());
}

// A class of its own, because TEST_P needs a fixture with a parameter while the plain tests below
// use WindowTest directly.
class ControlPlace : public WindowTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ControlPlace, SitsAtItsTwipsPositionInItsColour) {
  const PlaceCase& c = GetParam();
  QWidget* control = c.index < 0 ? Find(c.name) : Dot(c.name, c.index);
  ASSERT_NE(control, nullptr);
  // The two directions are converted separately, since a screen can report different resolutions
  // across and down. At 96 dpi, 6360 twips from the left become 424 pixels.
  const int dpiX = control->logicalDpiX();
  const int dpiY = control->logicalDpiY();
  // The place is taken within the work area, not within the parent: hands, shapes and squares sit
  // on the indicator band, and their own coordinates would not match the table.
  const QRect place = PlaceInArea(*control);
  EXPECT_EQ(place.x(), TwipsToPixels(c.left, dpiX)) << c.name;
  EXPECT_EQ(place.y(), TwipsToPixels(c.top, dpiY)) << c.name;
  if (c.back) {
    EXPECT_EQ(BackColourOf(*control), *c.back) << c.name;
  }
}

// The first and last square pin down each row and its direction. The read row runs to the right,
// from 6600 to 7440, which is 120 twips a step; the store row has index 0 at 7440 and runs to the
// left. Swapping the ends of a row would make its running squares go the wrong way.
INSTANTIATE_TEST_SUITE_P(
    Sample, ControlPlace,
    ::testing::Values(PlaceCase{"ComboCOMPORT", -1, 6360, 960, std::nullopt},
                      PlaceCase{"ImgYellowHand", -1, 5640, 1560, std::nullopt},
                      PlaceCase{"ImgGreenHand", -1, 8040, 1320, std::nullopt},
                      PlaceCase{"ShapeYellow", -1, 5520, 1680, colour::YellowCell},
                      PlaceCase{"ShapeGreen", -1, 8520, 1440, colour::GreenCell},
                      PlaceCase{"PictureReadDevice", 0, 6600, 1800, colour::YellowCell},
                      PlaceCase{"PictureReadDevice", 7, 7440, 1800, colour::YellowCell},
                      PlaceCase{"PictureStoreInDevice", 0, 7440, 1440, colour::GreenCell},
                      PlaceCase{"PictureStoreInDevice", 7, 6600, 1440, colour::GreenCell},
                      PlaceCase{"TxtRedButtPhNr1", -1, 1320, 2520, colour::YellowCell},
                      PlaceCase{"TxtRedButtNewPhNr1", -1, 8040, 2520, colour::GreenCell},
                      PlaceCase{"TxtBedButtNewPhNr2", -1, 8040, 3720, colour::GreenCell},
                      PlaceCase{"TxtCodeBlueButtPhNr1", -1, 1320, 6720, colour::CodeBlueRow},
                      PlaceCase{"CmdCodeBlueButtNewRedial2", -1, 10920, 7080, colour::CodeBlueRow},
                      PlaceCase{"TxtStaffINButtNewPhNr", -1, 8040, 8400, colour::GreenCell},
                      PlaceCase{"TxtStaffOUTButtPhNr", -1, 1320, 8760, colour::YellowCell},
                      PlaceCase{"TxtMaintenanceNewPhNr", -1, 8040, 9240, colour::GreenStrong},
                      PlaceCase{"TxtCancelPhNr", -1, 1320, 9600, colour::YellowStrong},
                      PlaceCase{"CmdStoreNextValues", -1, 6360, 2520, colour::GreenStrong},
                      PlaceCase{"CmdReadDevice", -1, 6360, 3480, colour::YellowStrong},
                      PlaceCase{"CmdVerify", -1, 6360, 4440, colour::Orange},
                      PlaceCase{"CommClearYellowArea", -1, 6360, 5040, colour::YellowCell},
                      PlaceCase{"Com_Cancel", -1, 7095, 5040, colour::GreenCell},
                      PlaceCase{"CmdExit", -1, 6360, 5880, colour::ExitRed},
                      PlaceCase{"CommStorePalette", -1, 14160, 1320, colour::Orange},
                      PlaceCase{"CmdReadPalette", -1, 14160, 4440, colour::Orange},
                      PlaceCase{"ComboStorePalette", -1, 14160, 960, colour::PaletteList},
                      PlaceCase{"ComboReadPalette", -1, 14160, 5100, colour::PaletteList}));

TEST_F(WindowTest, TheGreenMaintenanceNumberIsWrittenInTheLightGreen) {
  EXPECT_EQ(TextColourOf(*Find("TxtMaintenanceNewPhNr")), colour::GreenCell);
}

TEST_F(WindowTest, BothAreasHaveEveryFieldOfTheTable) {
  Window();
  for (const auto& field : Fields()) {
    EXPECT_NE(Find(field.greenControl), nullptr);
    EXPECT_NE(Find(field.yellowControl), nullptr);
    // Tooltips are compared on the green control only, and a field without one in the table is
    // passed over.
    if (!field.tooltip.empty()) {
      EXPECT_EQ(Find(field.greenControl)->toolTip().toStdString(), field.tooltip)
          << field.greenControl;
    }
  }
}

// The runs of blanks are part of the captions and are compared character for character, so tidying
// the spacing in the window fails this test.
TEST_F(WindowTest, CaptionsReadExactly) {
  const std::pair<const char*, const char*> captions[] = {
      {"CmdStoreNextValues", "      STORE       into  Device"},
      {"CmdReadDevice", "       READ       from   Device"},
      {"CmdVerify", "Verify"},
      {"CommClearYellowArea", "Cancel       Yellow Area"},
      {"Com_Cancel", " Cancel        Green Area"},
      {"CmdExit", "EXIT"},
      {"CmdSendYellow2Green", "   COPY-- PASTE       Yellow_Area           to       Green_Area"},
      {"CommStorePalette", "STORE in Palette"},
      {"CmdReadPalette", "  READ   from Palette"}};
  for (const auto& [name, caption] : captions) EXPECT_EQ(TextIn(name), caption) << name;
  EXPECT_TRUE(Find<QAbstractButton>("CmdExit")->font().bold());
}

TEST_F(WindowTest, RowLabelsReadAsGiven) {
  // Labels are looked up by text, not by name. Each listed text has to occur at least once;
  // further labels do no harm, and neither order nor place is checked.
  MainWindow& window = Window();
  std::vector<std::string> labels;
  for (QLabel* label : window.findChildren<QLabel*>())
    labels.push_back(label->text().toStdString());
  for (const char* text :
       {"CALL  Button", "Wireless   Pull           Cord", "Wired   Pull        Cord",
        "Wireless  Pull           Cord", "Cancel Button", "Cancel", "Presence IN", "Staff Asist.",
        "Various   Delays     [ms]", "Various  Delays   [ms]", "( Flash,     ON  hook )",
        "(PreFlash)", "  Cancel    by Phone", "Room  #", "Inst. Date", "Device Soft Version",
        "PC  Soft Version"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), text), labels.end()) << text;
  // Each label with this text has to carry the tooltip. The search above already reports the case
  // where there is none, in which this loop would check nothing.
  for (QLabel* label : window.findChildren<QLabel*>())
    if (label->text() == "Cancel Button") {
      EXPECT_EQ(label->toolTip(), "  Next Version  :   Dial   CancelPhoneNr.   ");
    }
}

TEST_F(WindowTest, TheWorkAreaIsSilverGreyInABlueFrame) {
  MainWindow& window = Window();
  window.resize(1200, 900);
  // The combo box is a direct child of the work area, so its parent is the widget to sample.
  QWidget* area = Find("ComboCOMPORT")->parentWidget();
  // grab() renders the widget into a picture, so the test needs no window on screen.
  const QImage picture = area->grab().toImage();
  EXPECT_EQ(ToColourNumber(picture.pixelColor(1, 1)), colour::Frame);
  // A second point, further down the left edge, shows that the frame runs along the side and is at
  // least four pixels wide there; by pixel 8 the grey has begun.
  EXPECT_EQ(ToColourNumber(picture.pixelColor(3, 40)), colour::Frame);
  EXPECT_EQ(ToColourNumber(picture.pixelColor(8, 8)), colour::SilverGrey);
}

}  // namespace
}  // namespace dialset::test
