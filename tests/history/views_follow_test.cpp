// The History window and Units… follow what a sync takes while they are
// open: the events join the list where their time puts them and the units
// are read again, the chosen event or unit staying chosen; only the events
// the filters let through join, and an event shown already is not shown
// twice.
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>

#include "history_fixture.h"
#include "historywindow/fleet_window.h"
#include "historywindow/history_window.h"
#include "window/area_commands.h"

namespace dialset::test {
namespace {

// A day's second as the history writes it.
std::string UtcAt(int second) {
  return QDateTime::fromSecsSinceEpoch(1765000000 + second, Qt::UTC)
      .toString(Qt::ISODate)
      .toStdString();
}

class ViewsFollowTest : public HistoryTest {
 protected:
  UnitConfiguration UnitOf(const std::string& facility, const std::string& room) const {
    UnitConfiguration unit = screen.green;
    unit.FacilityName = facility;
    unit.RoomNr = room;
    unit.SerialNr = "S" + room;
    return unit;
  }

  // A READ made on this PC at `second` of the day.
  void ReadHere(int second, const std::string& facility, const std::string& room) {
    DeviceEvent event;
    event.command = DeviceCommandKind::Read;
    event.outcome = EventOutcome::Read;
    event.received = Packed(UnitOf(facility, room));
    event.port = 1;
    event.endedAt =
        std::chrono::system_clock::time_point(std::chrono::seconds(1765000000 + second));
    History().Record(event);
  }

  // Another PC's READ, as a sync keeps it.
  EventRow TeamRead(int n, int second, const std::string& facility, const std::string& room) {
    EventRow row;
    row.uuid = "00000000-0000-4000-8000-00000000000" + std::to_string(n);
    row.pc = "pc-b";
    row.timeUtc = row.timeLocal = row.arrivedUtc = UtcAt(second);
    row.command = "READ";
    row.port = 1;
    row.outcome = "read";
    row.received = Packed(UnitOf(facility, room));
    row.sentBy = "carl";
    return row;
  }

  // What a sync does with the events it took: keeps them, then the window's
  // thread tells the history's views.
  void TakeFromTeam(const std::vector<EventRow>& rows) {
    std::vector<AddedEvent> added;
    ASSERT_TRUE(History().InTransaction("keep", std::chrono::seconds(5),
                                        [&](QSqlDatabase& db, std::string& error) {
                                          int kept = 0;
                                          added.clear();
                                          return KeepTeamRows(db, rows, kept, error, &added);
                                        }))
        << History().Problem();
    History().Changes().Publish({HistoryChange::Source::TakenFromTeam, added});
  }

  static std::vector<std::string> Rooms(const QTableWidget& list) {
    std::vector<std::string> rooms;
    for (int r = 0; r < list.rowCount(); ++r)
      rooms.push_back(list.item(r, 3)->text().toStdString());
    return rooms;
  }
};

TEST_F(ViewsFollowTest, TheHistoryWindowAddsWhatASyncTookWhereItsTimePutsItTheChoiceKept) {
  ReadHere(100, "StMary", "201");
  ReadHere(200, "StMary", "202");
  ReadHere(300, "StMary", "203");
  HistoryWindow window({History(), screen, PastedGreenArea, {}, true});
  auto* list = window.findChild<QTableWidget*>(QStringLiteral("TableHistoryEvents"));
  auto* compareWith = window.findChild<QComboBox*>(QStringLiteral("ComboHistoryCompareWith"));
  ASSERT_TRUE(list && compareWith);
  ASSERT_EQ(Rooms(*list), (std::vector<std::string>{"203", "202", "201"}));
  list->selectRow(1);
  ASSERT_EQ(window.Selected()->room, "202");

  const EventRow between = TeamRead(1, 250, "Oak", "9");
  TakeFromTeam({between, TeamRead(2, 50, "Oak", "8")});
  EXPECT_EQ(Rooms(*list), (std::vector<std::string>{"203", "9", "202", "201", "8"}));
  ASSERT_NE(window.Selected(), nullptr);
  EXPECT_EQ(window.Selected()->room, "202") << "the chosen event stays chosen";
  EXPECT_EQ(compareWith->count(), 6) << "the Green Area, then every event listed";
  long long betweenId = 0;
  for (const StoredEvent& e : History().Events())
    if (e.uuid == between.uuid) betweenId = e.id;
  EXPECT_TRUE(compareWith->itemText(2).endsWith(QStringLiteral("(%1)").arg(betweenId)))
      << compareWith->itemText(2).toStdString() << " and the choices stay in the list's order";

  // The same events told again (a sync that kept nothing new) add nothing.
  std::vector<AddedEvent> again;
  for (const StoredEvent& e : History().Events())
    if (e.origin == EventOrigin::Team) {
      AddedEvent added;
      added.id = e.id;
      added.uuid = e.uuid;
      again.push_back(added);
    }
  History().Changes().Publish({HistoryChange::Source::TakenFromTeam, again});
  EXPECT_EQ(list->rowCount(), 5);
}

TEST_F(ViewsFollowTest, TheHistoryWindowAddsOnlyWhatItsFiltersLetThrough) {
  ReadHere(100, "StMary", "201");
  HistoryWindow window({History(), screen, PastedGreenArea, {}, true});
  auto* list = window.findChild<QTableWidget*>(QStringLiteral("TableHistoryEvents"));
  auto* who = window.findChild<QComboBox*>(QStringLiteral("ComboHistoryWho"));
  ASSERT_TRUE(list && who);
  window.findChild<QLineEdit*>(QStringLiteral("TxtHistoryFacility"))->setText("StM");
  TakeFromTeam({TeamRead(1, 200, "Oak", "9"), TeamRead(2, 300, "StMary", "205")});
  EXPECT_EQ(Rooms(*list), (std::vector<std::string>{"205", "201"}));

  who->setCurrentIndex(1);  // this PC's events only
  ASSERT_EQ(Rooms(*list), (std::vector<std::string>{"201"}));
  TakeFromTeam({TeamRead(3, 400, "StMary", "206")});
  EXPECT_EQ(Rooms(*list), (std::vector<std::string>{"201"}));
}

TEST_F(ViewsFollowTest, UnitsReadsAgainTheUnitsASyncBroughtTheChosenUnitKept) {
  ReadHere(100, "Oak", "1");
  ReadHere(200, "Oak", "2");
  FleetWindow window(History());
  auto* table = window.findChild<QTableView*>(QStringLiteral("TableUnits"));
  auto* facility = window.findChild<QComboBox*>(QStringLiteral("ComboUnitsFacility"));
  ASSERT_TRUE(table && facility);
  ASSERT_EQ(table->model()->rowCount(), 2);
  table->selectRow(1);
  const std::string oldNewest = window.Units().units[0].lastEvent.uuid;

  // A new facility that sorts first, and a newer event of the unit Oak 1.
  TakeFromTeam({TeamRead(1, 300, "Ash", "7"), TeamRead(2, 400, "Oak", "1")});
  ASSERT_EQ(window.Units().units.size(), 3u);
  EXPECT_EQ(window.Units().units[0].facility, "Ash");
  EXPECT_EQ(window.Units().units[1].lastEvent.uuid, "00000000-0000-4000-8000-000000000002");
  EXPECT_NE(window.Units().units[1].lastEvent.uuid, oldNewest);
  EXPECT_EQ(window.Units().units[2].lastEvent.room, "2");
  ASSERT_EQ(facility->count(), 3);
  EXPECT_EQ(facility->itemText(1), QStringLiteral("Ash"));
  EXPECT_EQ(table->model()->rowCount(), 3);
  const QModelIndexList chosen = table->selectionModel()->selectedRows();
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen.first().row(), 2) << "Oak 2 stays chosen, one row down";
}

}  // namespace
}  // namespace dialset::test
