#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <set>

#include "app/verify_button.h"
#include "commands/verify.h"
#include "model/colours.h"
#include "model/defaults.h"
#include "model/field_comparisons.h"
#include "model/field_table.h"
#include "window/caption_button.h"
#include "window_fixture.h"

namespace dialset::test {
namespace {

// A unit as a read leaves it in the Yellow Area: every field set, so that a
// change of any one of them is a change of a real value.
UnitConfiguration ReadUnit() {
  UnitConfiguration unit = EmptyYellowArea();
  for (int s = 0; s < kFullSourceCount; ++s) {
    auto& source = unit.Sources[s];
    source.PhNr1 = "55501" + std::to_string(s);
    source.PhNr2 = "55502" + std::to_string(s);
    source.Delay = "5";
    source.Redial1 = "Y";
    source.Redial2 = "N";
    source.Silent = "N";
    source.Light = "R";
    source.Prio = std::to_string(s % 6 + 1);
  }
  unit.StaffINPhNr = "301";
  unit.StaffOUTPhNr = "302";
  unit.StaffInOutDelay = "2";
  unit.StaffInOutSilent = "Y";
  unit.StaffINLight = "W";
  unit.MaintenancePhNr = "401";
  unit.MaintenanceDelay = "9";
  unit.CancelPhNr = "501";
  unit.CancelDelay = ".5";
  unit.CancelByPhone = "Y";
  unit.CancelAtSource = "Y";
  unit.FlashDelay = "600";
  unit.PreFlashDelay = "200";
  unit.PauseDelay = "500";
  unit.FacilityName = "StMary";
  unit.RoomNr = "12";
  unit.SerialNr = "SN42";
  unit.YearText = "2011";  // list index 9
  unit.MonthText = "MAR";  // 3
  unit.DateText = "9";     // 9
  return unit;
}

const std::string kFailureIn = "  FAILURE  in :    ";
constexpr FieldId kYear = UnitField(UnitMember::YearIndex);
constexpr FieldId kMonth = UnitField(UnitMember::MonthIndex);
constexpr FieldId kDate = UnitField(UnitMember::DateIndex);

class DifferenceMarksTest : public WindowTest {
 protected:
  // The Yellow Area holds a read of ReadUnit(); the Green Area holds the same
  // values, as Copy & Paste and the matching date lists leave it.
  MainWindow& ReadAndMatch() {
    MainWindow& window = Window();
    const UnitConfiguration unit = ReadUnit();
    window.WriteArea(Area::Yellow, unit);
    Click("CmdSendYellow2Green");
    SetDateList(kYear, 9);
    SetDateList(kMonth, 3);
    SetDateList(kDate, 9);
    messages.clear();
    return window;
  }

  QWidget* Green(FieldId id) { return Find(FieldOf(id).greenControl); }
  QWidget* Yellow(FieldId id) { return Find(FieldOf(id).yellowControl); }
  void SetDateList(FieldId id, int index) {
    static_cast<QComboBox*>(Green(id))->setCurrentIndex(index);
  }

  static bool Outlined(QWidget* control) {
    const auto* mark = control->findChild<QWidget*>(control->objectName() + QStringLiteral("Mark"),
                                                    Qt::FindDirectChildrenOnly);
    return mark && !mark->isHidden();
  }

  // The fields whose Green control is outlined; each one's Yellow twin must be
  // outlined with it, and no Yellow control without its Green twin.
  std::set<int> MarkedFields() {
    std::set<int> marked;
    for (const auto& field : Fields()) {
      const bool green = Outlined(Green(field.id));
      EXPECT_EQ(Outlined(Yellow(field.id)), green) << field.greenControl;
      if (green) marked.insert(static_cast<int>(field.id));
    }
    return marked;
  }

  static std::set<int> Ids(std::initializer_list<FieldId> ids) {
    std::set<int> out;
    for (FieldId id : ids) out.insert(static_cast<int>(id));
    return out;
  }

  std::string Summary() { return TextIn("LabelDifferences"); }

  // Types into a Green box as the technician would, after emptying it.
  void Type(FieldId id, const QString& text) {
    auto* box = static_cast<QLineEdit*>(Green(id));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
  }
};

TEST_F(DifferenceMarksTest, NothingIsMarkedUntilAReadAndAfterCancelYellowArea) {
  Window();
  EXPECT_EQ(MarkedFields(), std::set<int>{});  // start-up: nothing to compare with
  EXPECT_EQ(Summary(), "");

  ReadAndMatch();
  EXPECT_EQ(MarkedFields(), std::set<int>{});
  EXPECT_EQ(Summary(), "The Green Area matches the unit.");

  Type(SourceField(CallSource::BedButt, SourceMember::PhNr1), "999");
  Type(UnitField(UnitMember::RoomNr), "7");
  EXPECT_EQ(MarkedFields().size(), 2u);
  Click("CommClearYellowArea");
  EXPECT_EQ(MarkedFields(), std::set<int>{});
  EXPECT_EQ(Summary(), "");
}

TEST_F(DifferenceMarksTest, EachChangeMarksItsFieldAndItsTwinAndUndoingItClearsTheMark) {
  ReadAndMatch();
  const FieldId phone = SourceField(CallSource::Pendant, SourceMember::PhNr2);
  const FieldId delay = SourceField(CallSource::CallButt, SourceMember::Delay);
  const FieldId light = SourceField(CallSource::CodeBlue, SourceMember::Light);
  const FieldId prio = SourceField(CallSource::StaffAsist, SourceMember::Prio);

  Type(phone, "5550239");
  EXPECT_EQ(MarkedFields(), Ids({phone}));
  EXPECT_EQ(Summary(), "1 field of the Green Area differs from the unit.");

  Type(delay, "5.");  // the same value and the same first character as "5"
  EXPECT_EQ(MarkedFields(), Ids({phone}));
  Type(delay, "05");  // the same value, but "0" is not "5"
  EXPECT_EQ(MarkedFields(), Ids({phone, delay}));

  Click(FieldOf(light).greenControl);  // R -> the next light
  Click(FieldOf(prio).greenControl);
  SetDateList(kMonth, 4);
  EXPECT_EQ(MarkedFields(), Ids({phone, delay, light, prio, kMonth}));
  EXPECT_EQ(Summary(), "5 fields of the Green Area differ from the unit.");

  Type(phone, "555023");  // the unit's number again
  Type(delay, "5");
  SetDateList(kMonth, 3);
  EXPECT_EQ(MarkedFields(), Ids({light, prio}));
  // The light and the priority cycle back to where they started.
  for (const FieldId toggle : {light, prio}) {
    const std::string start = FieldOf(toggle).greenControl;
    for (int i = 0; i < 10 && MarkedFields().count(static_cast<int>(toggle)); ++i) Click(start);
  }
  EXPECT_EQ(MarkedFields(), std::set<int>{});
  EXPECT_EQ(Summary(), "The Green Area matches the unit.");
}

TEST_F(DifferenceMarksTest, AreaCommandsAndANewReadMoveTheMarks) {
  MainWindow& window = ReadAndMatch();
  const FieldId serial = UnitField(UnitMember::SerialNr);
  const FieldId flash = UnitField(UnitMember::FlashDelay);

  // A new read of another unit.
  UnitConfiguration other = ReadUnit();
  other.SerialNr = "SN43";
  other.FlashDelay = "650";
  window.WriteArea(Area::Yellow, other);
  EXPECT_EQ(MarkedFields(), Ids({serial, flash}));

  // A palette read writes the Green Area as a whole.
  window.WriteArea(Area::Green, other);
  EXPECT_EQ(MarkedFields(), std::set<int>{});

  Click("Com_Cancel");  // the Green Area's defaults differ from the unit almost everywhere
  const std::set<int> afterCancel = MarkedFields();
  EXPECT_GT(afterCancel.size(), 40u);
  EXPECT_EQ(Summary(),
            std::to_string(afterCancel.size()) + " fields of the Green Area differ from the unit.");

  Click("CmdSendYellow2Green");  // everything but the date lists, which stay at today
  EXPECT_EQ(MarkedFields(), Ids({kYear, kMonth, kDate}));
}

TEST_F(DifferenceMarksTest, AMarkedFieldsTooltipAddsTheOtherAreasValue) {
  ReadAndMatch();
  const FieldId delay = SourceField(CallSource::CallButt, SourceMember::Delay);
  const FieldId phone = SourceField(CallSource::CallButt, SourceMember::PhNr1);
  const QString delayTip = QString::fromStdString(FieldOf(delay).tooltip);
  ASSERT_FALSE(delayTip.isEmpty());

  Type(delay, "05");
  EXPECT_EQ(Green(delay)->toolTip(), delayTip + "\nThe unit holds: \"5\"");
  EXPECT_EQ(Yellow(delay)->toolTip(), "Prepared: \"05\"");
  Type(delay, "07");  // the mark stays, the line follows the value
  EXPECT_EQ(Yellow(delay)->toolTip(), "Prepared: \"07\"");
  SetDateList(kMonth, 12);
  EXPECT_EQ(Yellow(kMonth)->toolTip(), "Prepared: \"DEC\"");
  EXPECT_EQ(Green(kMonth)->toolTip(), QString::fromStdString(FieldOf(kMonth).tooltip) +
                                          (FieldOf(kMonth).tooltip.empty() ? "" : "\n") +
                                          "The unit holds: \"MAR\"");

  Type(delay, "5");
  EXPECT_EQ(Green(delay)->toolTip(), delayTip);
  EXPECT_EQ(Yellow(delay)->toolTip(), "");
  EXPECT_EQ(Green(phone)->toolTip().toStdString(), FieldOf(phone).tooltip);
}

TEST_F(DifferenceMarksTest, AFailedVerifyLeavesEveryMarkInPlace) {
  MainWindow& window = ReadAndMatch();
  const FieldId room = UnitField(UnitMember::RoomNr);
  const FieldId redial = SourceField(CallSource::BedButt, SourceMember::Redial2);
  Type(room, "13");
  Click(FieldOf(redial).greenControl);

  EXPECT_FALSE(RunVerify(window));
  EXPECT_EQ(messages.back().prompt, "  VERIFY FAILED !  ");
  EXPECT_EQ(MarkedFields(), Ids({redial, room}));
}

TEST_F(DifferenceMarksTest, AMonthTheUnitCannotNameIsMarked) {
  MainWindow& window = ReadAndMatch();
  UnitConfiguration odd = ReadUnit();
  odd.MonthText = "";
  window.WriteArea(Area::Yellow, odd);
  EXPECT_EQ(MarkedFields(), Ids({kMonth}));
}

// A value that differs from the text for every comparison kind: another first
// character changes the text, its first character, and its value.
std::string Changed(const std::string& text) {
  if (text.empty()) return "1";
  std::string changed = text;
  changed[0] = text[0] == '1' ? '2' : '1';
  return changed;
}

// A date is a list in the Green Area: another item of it.
void ChangeGreen(MainWindow& window, QComboBox* list, const Comparison& c) {
  if (list) {
    list->setCurrentIndex(list->currentIndex() % (list->count() - 1) + 1);
    return;
  }
  UnitConfiguration green = window.ReadArea(Area::Green);
  TextOf(green, c.field) = Changed(TextOf(green, c.field));
  window.WriteArea(Area::Green, green);
}

TEST_F(DifferenceMarksTest, EveryComparisonMarksItsOwnFieldAloneAndVerifyNamesIt) {
  MainWindow& window = ReadAndMatch();
  ASSERT_EQ(VerifyComparisons().size(), 74u);
  const UnitConfiguration matching = window.ReadArea(Area::Green);
  for (const Comparison& c : VerifyComparisons()) {
    SCOPED_TRACE(c.failureName);
    auto* list = qobject_cast<QComboBox*>(Green(c.field));
    const int listIndex = list ? list->currentIndex() : 0;
    ChangeGreen(window, list, c);
    EXPECT_EQ(MarkedFields(), Ids({c.field}));

    messages.clear();
    EXPECT_FALSE(RunVerify(window));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].prompt, kFailureIn + c.failureName);

    window.WriteArea(Area::Green, matching);
    if (list) list->setCurrentIndex(listIndex);
    EXPECT_EQ(MarkedFields(), std::set<int>{});
  }
}

TEST_F(DifferenceMarksTest, WithManyDifferencesVerifyFailsAtTheFirstMarkedField) {
  MainWindow& window = ReadAndMatch();
  const auto& comparisons = VerifyComparisons();
  for (size_t start = 0; start < 7; ++start) {
    std::set<int> changed;
    UnitConfiguration green = window.ReadArea(Area::Green);
    const UnitConfiguration matching = green;
    for (size_t i = start; i < comparisons.size(); i += 7) {
      const Comparison& c = comparisons[i];
      if (qobject_cast<QComboBox*>(Green(c.field))) continue;  // the lists stay as they are
      TextOf(green, c.field) = Changed(TextOf(green, c.field));
      changed.insert(static_cast<int>(c.field));
    }
    window.WriteArea(Area::Green, green);
    EXPECT_EQ(MarkedFields(), changed);
    EXPECT_EQ(Summary(),
              std::to_string(changed.size()) + " fields of the Green Area differ from the unit.");

    messages.clear();
    EXPECT_FALSE(RunVerify(window));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].prompt, kFailureIn + comparisons[start].failureName) << start;
    window.WriteArea(Area::Green, matching);
  }
}

}  // namespace
}  // namespace dialset::test
