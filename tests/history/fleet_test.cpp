// The fleet's view: every unit with its newest event and its last verified
// store, marked where it differs from its facility's most common value.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTextDocument>
#include <algorithm>

#include "history_fixture.h"
#include "historywindow/fleet_window.h"
#include "support/full_disk.h"

namespace dialset::test {
namespace {

// The number the tests vary from unit to unit, so this is the column where marks are expected.
const FieldId kSwitchboard = SourceField(CallSource::CallButt, SourceMember::PhNr1);
// The number the table test gives to every stored unit, as the control that must stay unmarked.
const FieldId kStaff = UnitField(UnitMember::StaffINPhNr);

// The place of a field in FleetFields(), which is also its index in a unit's marks and in a
// facility's common values. A field that is not in the list gives the list's size, one past the
// last valid index.
size_t PlaceOf(FieldId id) {
  const auto& fields = FleetFields();
  return static_cast<size_t>(std::find(fields.begin(), fields.end(), id) - fields.begin());
}

// A unit built in memory, with no history file behind it. Passing nullopt as the switchboard
// leaves hasVerified unset and the configuration at its defaults, which stands for a unit never
// stored and verified.
FleetUnit Unit(const std::string& facility, const std::string& room,
               std::optional<std::string> switchboard, const std::string& staff = "0200") {
  FleetUnit unit;
  unit.facility = facility;
  unit.room = room;
  unit.serial = "SN" + room;
  if (switchboard) {
    unit.hasVerified = true;
    unit.verified.FacilityName = facility;
    unit.verified.RoomNr = room;
    unit.verified.Source(CallSource::CallButt).PhNr1 = *switchboard;
    unit.verified.StaffINPhNr = staff;
  }
  return unit;
}

// Runs MarkFleet on hand-made fleets and checks both of its results: the marks on each unit and
// the common values kept for the facility.
TEST(FleetMarks, AFieldIsMarkedWhereItIsNotTheFacilitysMostCommonValue) {
  ASSERT_LT(PlaceOf(kSwitchboard), FleetFields().size());
  // These fields tell one unit from another, so comparing them would mark nearly every unit. Their
  // absence from the list shows as a place equal to the list's size.
  for (const UnitMember own :
       {UnitMember::FacilityName, UnitMember::RoomNr, UnitMember::SerialNr, UnitMember::YearIndex})
    EXPECT_EQ(PlaceOf(UnitField(own)), FleetFields().size()) << "a unit's own field is compared";

  struct Case {
    const char* name;
    std::vector<FleetUnit> units;
    // One mark of the switchboard a unit, in the order given.
    std::vector<FleetMark> marks;
    std::optional<std::string> common;  // of the first unit's facility
  };
  using M = FleetMark;
  // In the first case 0111 is held by two units and 0999 by one, so 0111 is common and only room
  // 102 differs. In the second each number has two holders, so neither wins.
  const Case cases[] = {
      {"the one unit with the old number",
       {Unit("StMary", "101", "0111"), Unit("StMary", "102", "0999"),
        Unit("StMary", "103", "0111")},
       {M::Same, M::Differs, M::Same},
       "0111"},
      {"two values held by as many units: no common value, every unit marked",
       {Unit("Oak", "1", "0111"), Unit("Oak", "2", "0999"), Unit("Oak", "3", "0999"),
        Unit("Oak", "4", "0111")},
       {M::NoCommonValue, M::NoCommonValue, M::NoCommonValue, M::NoCommonValue},
       std::nullopt},
      {"a unit with no verified store is neither counted nor marked",
       {Unit("Elm", "1", "0111"), Unit("Elm", "2", std::nullopt), Unit("Elm", "3", "0999"),
        Unit("Elm", "4", "0111")},
       {M::Same, M::Same, M::Differs, M::Same},
       "0111"},
      {"a facility's units are never held against another facility's",
       {Unit("Lake", "1", "0555"), Unit("Hill", "1", "0111"), Unit("Hill", "2", "0111")},
       {M::Same, M::Same, M::Same},
       "0555"},
      {"a facility of one unit agrees with itself", {Unit("Bay", "9", "0123")}, {M::Same}, "0123"},
      {"no unit with a verified store", {Unit("Ash", "1", std::nullopt)}, {M::Same}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fleet fleet;
    fleet.units = c.units;
    // Fills in the marks and the common values in place, hence the copy of the case's units above.
    MarkFleet(fleet);
    std::vector<FleetMark> marks;
    for (const FleetUnit& unit : fleet.units) {
      // Even a unit with no verified store gets a full list of marks, all Same, so indexing by
      // PlaceOf stays within range below.
      ASSERT_EQ(unit.marks.size(), FleetFields().size());
      marks.push_back(unit.marks[PlaceOf(kSwitchboard)]);
      // The staff number is the same everywhere: never marked.
      EXPECT_EQ(unit.marks[PlaceOf(kStaff)], FleetMark::Same);
    }
    EXPECT_EQ(marks, c.marks);
    const auto common = fleet.common.find(c.units[0].facility);
    // A tie and a facility without verified stores are told apart here: the tie has an entry whose
    // value is empty, the other has no entry at all.
    if (c.units[0].hasVerified) {
      ASSERT_NE(common, fleet.common.end());
      EXPECT_EQ(common->second[PlaceOf(kSwitchboard)].value, c.common);
    } else {
      // The first unit stands for its whole facility in this check. A new case that starts with a
      // unit never stored needs the facility's other units to be without a verified store too, as
      // Ash is.
      EXPECT_EQ(common, fleet.common.end());
    }
  }
}

// Records events straight into the history instead of driving the simulated unit, so a test can
// choose the facility, room, number and outcome of each.
class FleetTest : public HistoryTest {
 protected:
  // A verified store of `green` with the facility's numbers, into `room`.
  void StoreInto(const std::string& facility, const std::string& room,
                 const std::string& switchboard, EventOutcome outcome = EventOutcome::Verified,
                 DeviceCommandKind command = DeviceCommandKind::Store) {
    // Starts from the screen's configuration, so units stored by one test differ only in the
    // fields set here.
    UnitConfiguration config = screen.green;
    config.FacilityName = facility;
    config.RoomNr = room;
    config.SerialNr = "SN" + room;
    config.Source(CallSource::CallButt).PhNr1 = switchboard;
    DeviceEvent event;
    event.command = command;
    event.outcome = outcome;
    // A READ sends nothing, so only a STORE has sent records.
    if (command == DeviceCommandKind::Store) {
      event.sent = Packed(config);
      event.sentCount = 24;
    }
    // A failed store keeps what was sent but has nothing read back, which leaves its number known
    // only as an attempt.
    if (outcome == EventOutcome::Verified || command == DeviceCommandKind::Read)
      event.received = Packed(config);
    event.port = 1;
    // Each event ends a further second ahead, the first at one second from now and the next at
    // two, so events recorded in the same instant still have a clear newest.
    event.endedAt = std::chrono::system_clock::now() + std::chrono::seconds(++clock_);
    History().Record(event);
  }
  int clock_ = 0;
};

TEST_F(FleetTest, EachUnitHasItsNewestEventAndItsLastVerifiedStore) {
  StoreInto("StMary", "101", "0111");
  StoreInto("StMary", "101", "0222", EventOutcome::Failed);  // not verified: not what it holds
  StoreInto("StMary", "101", "0111", EventOutcome::Read, DeviceCommandKind::Read);
  StoreInto("StMary", "102", "0111");
  StoreInto("StMary", "103", "0999");
  StoreInto("StMary", "104", "0111");
  StoreInto("StMary", "105", "", EventOutcome::Read, DeviceCommandKind::Read);  // never stored
  StoreInto("Oak", "7", "0999");

  const Fleet fleet = ReadFleet(History());
  ASSERT_TRUE(fleet.whole) << History().Problem();
  // Eight events make six units, because the three events of room 101 belong to one unit.
  ASSERT_EQ(fleet.units.size(), 6u);
  // Finds a unit by facility and room, so the test does not depend on the order ReadFleet gives.
  const auto unit = [&](const std::string& facility, const std::string& room) {
    for (const FleetUnit& u : fleet.units)
      if (u.facility == facility && u.room == room) return u;
    ADD_FAILURE() << "no unit " << facility << " " << room;
    return FleetUnit{};
  };
  const FleetUnit first = unit("StMary", "101");
  EXPECT_EQ(first.lastEvent.event.command, DeviceCommandKind::Read) << "its newest event";
  ASSERT_TRUE(first.hasVerified);
  EXPECT_EQ(TextOf(first.verified, kSwitchboard), "0111") << "the failed store is not held";
  EXPECT_EQ(first.serial, "SN101");

  EXPECT_EQ(unit("StMary", "103").marks[PlaceOf(kSwitchboard)], FleetMark::Differs);
  EXPECT_EQ(unit("StMary", "102").marks[PlaceOf(kSwitchboard)], FleetMark::Same);
  const FleetUnit never = unit("StMary", "105");
  // A READ returns the unit's records but is no verified store, so this unit has nothing to
  // compare.
  EXPECT_FALSE(never.hasVerified);
  EXPECT_FALSE(never.Differs());
  EXPECT_EQ(unit("Oak", "7").marks[PlaceOf(kSwitchboard)], FleetMark::Same)
      << "Oak's one unit against StMary's numbers";
  const FleetCommon& common = fleet.common.at("StMary")[PlaceOf(kSwitchboard)];
  EXPECT_EQ(common.value, "0111");
  // Rooms 101, 102 and 104 hold 0111 and room 103 holds 0999, so three of four. Room 105 was only
  // read and counts in neither number.
  EXPECT_EQ(common.holders, 3);
  EXPECT_EQ(common.units, 4);
}

// A team event is placed by its arrival on the server, which the sender
// cannot write: a forged time far ahead (kept by a release that did not
// check it) neither stays the unit's newest event nor its last verified
// store. The login that sent the newest event is shown beside its PC.
TEST_F(FleetTest, ATeamEventCountsByItsArrivalSoAForgedTimeIsNotTheNewest) {
  StoreInto("StMary", "101", "0111");
  // Records with the same facility, room and serial as the store above, so the team's events fall
  // on that same unit.
  const auto records = [this](const std::string& switchboard) {
    UnitConfiguration config = screen.green;
    config.FacilityName = "StMary";
    config.RoomNr = "101";
    config.SerialNr = "SN101";
    config.Source(CallSource::CallButt).PhNr1 = switchboard;
    return Packed(config);
  };
  using std::chrono::hours;
  // The event claims the year 9999 but arrived two hours ago. Placed by arrival it is older than
  // this PC's store, so 0666 must not show.
  KeepTeamEvent("11111111-1111-4111-8111-111111111111", DeviceCommandKind::Store, records("0666"),
                "9999-12-31T23:59:59Z", UtcFromNow(-hours(2)), "bob");
  const Fleet before = ReadFleet(History());
  ASSERT_EQ(before.units.size(), 1u);
  EXPECT_EQ(TextOf(before.units[0].verified, kSwitchboard), "0111");
  EXPECT_EQ(before.units[0].lastEvent.sentBy, "") << "this PC's store is the newest";

  // This one arrives an hour from now, later than this PC's store, so it becomes the newest event
  // and its PC, technician and login are the ones shown.
  KeepTeamEvent("22222222-2222-4222-8222-222222222222", DeviceCommandKind::Read, records("0111"),
                UtcFromNow(hours(1)), UtcFromNow(hours(1)), "carl", "pc-c", "Ben Olsen");
  FleetWindow window(History());
  auto* table = window.findChild<QTableView*>(QStringLiteral("TableUnits"));
  ASSERT_TRUE(table);
  QAbstractItemModel* model = table->model();
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->headerData(FleetModel::kSentBy, Qt::Horizontal).toString(), "Login");
  EXPECT_EQ(model->headerData(FleetModel::kTechnician, Qt::Horizontal).toString(), "Technician");
  EXPECT_EQ(model->data(model->index(0, FleetModel::kPc)).toString(), "pc-c");
  EXPECT_EQ(model->data(model->index(0, FleetModel::kTechnician)).toString(), "Ben Olsen");
  EXPECT_EQ(model->data(model->index(0, FleetModel::kSentBy)).toString(), "carl");
}

// Reading the fleet tells a reading's problem, and never takes a failed
// write's warning away: only a write that works does.
TEST_F(FleetTest, ReadingTheFleetLeavesAFailedWritesWarningStanding) {
  StoreInto("StMary", "101", "0111");
  {
    // The limit must end with this block, since the last store of the test has to succeed.
    FullDisk full;
    if (!full.effective()) GTEST_SKIP() << "cannot limit the size of files";
    testing::internal::CaptureStderr();
    StoreInto("StMary", "102", "0111");
    testing::internal::GetCapturedStderr();
  }
  const std::string failure = History().Problem();
  // Without a warning to begin with, the comparison after the reading would hold trivially.
  ASSERT_FALSE(failure.empty());
  const Fleet fleet = ReadFleet(History());
  // The reading is whole although a problem stands, so the flag speaks for the reading alone and
  // not for the earlier write.
  EXPECT_TRUE(fleet.whole);
  EXPECT_EQ(fleet.units.size(), 1u);
  EXPECT_EQ(History().Problem(), failure);
  StoreInto("StMary", "102", "0111");
  EXPECT_EQ(History().Problem(), "");
}

TEST_F(FleetTest, TheWindowMarksTheDifferingValuesAndFiltersByFacility) {
  // The facility's name looks like markup on purpose, so the test can see it shown as plain
  // characters throughout.
  StoreInto("<b>StMary</b>", "101", "0111");
  StoreInto("<b>StMary</b>", "102", "0999");
  StoreInto("<b>StMary</b>", "103", "0111");
  StoreInto("Oak", "7", "0555");
  FleetWindow window(History());
  window.show();
  auto* table = window.findChild<QTableView*>(QStringLiteral("TableUnits"));
  auto* facility = window.findChild<QComboBox*>(QStringLiteral("ComboUnitsFacility"));
  auto* differing = window.findChild<QCheckBox*>(QStringLiteral("CheckUnitsDiffering"));
  auto* summary = window.findChild<QLabel*>(QStringLiteral("LabelUnitsSummary"));
  ASSERT_TRUE(table && facility && differing && summary);
  QAbstractItemModel* model = table->model();
  EXPECT_EQ(model->rowCount(), 4);
  EXPECT_EQ(summary->text(),
            "4 units, 1 of them differ from the most common values of their facility.");

  // The column is found by its heading, so adding or moving columns does not break the test.
  int switchboard = -1;
  for (int c = 0; c < model->columnCount(); ++c)
    if (model->headerData(c, Qt::Horizontal).toString() == "CALL Button: Phone # 1")
      switchboard = c;
  ASSERT_GE(switchboard, 0);

  ASSERT_EQ(facility->count(), 3) << "every facility, then each";
  facility->setCurrentIndex(facility->findText(QStringLiteral("<b>StMary</b>")));
  ASSERT_EQ(model->rowCount(), 3);
  // Ties the mark to the cell's own value, whatever order the rows come in: the cell with 0999 has
  // a background and the others have none.
  for (int r = 0; r < 3; ++r) {
    const QModelIndex cell = model->index(r, switchboard);
    const bool marked = model->data(cell, Qt::BackgroundRole).isValid();
    EXPECT_EQ(marked, model->data(cell).toString() == "0999") << r;
    if (marked) {
      const QString tip = model->data(cell, Qt::ToolTipRole).toString();
      EXPECT_EQ(tip,
                "Not what most units of this facility hold:\n"
                "2 of the 3 units of <b>StMary</b> with a verified store hold \"0111\"");
      // Qt draws a tool tip as rich text when this function says so, and the tags in the name
      // would then vanish from view.
      EXPECT_FALSE(Qt::mightBeRichText(tip)) << "a name from the history taken for markup";
      EXPECT_EQ(model->data(model->index(r, FleetModel::kDiffers)).toString(),
                "CALL Button: Phone # 1");
    }
  }
  // Both filters apply together: of the three units left by the facility's choice, only room 102
  // differs.
  differing->setChecked(true);
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->data(model->index(0, FleetModel::kRoom)).toString(), "102");
  EXPECT_EQ(model->data(model->index(0, FleetModel::kFacility)).toString(), "<b>StMary</b>");
  // A QLabel guesses the format of its text by default, so each label has to be set to plain text
  // explicitly.
  for (const QLabel* label : window.findChildren<QLabel*>())
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

}  // namespace
}  // namespace dialset::test
