#pragma once
// A plan of three rooms, its template a palette, on a real history file and
// the simulated unit, with the ledger and follower the CLI and the window make.
#include <QSqlQuery>
#include <fstream>
#include <optional>

#include "history/history_fixture.h"
#include "history/sql_connection.h"
#include "palettes/palette_record.h"
#include "plan/plan_follower.h"
#include "plan/plan_ledger.h"

namespace dialset::test {

constexpr CalendarDate kToday{2015, 12, 31};

class PlanLedgerTest : public HistoryTest {
 protected:
  PlanLedgerTest() {
    UnitConfiguration t = GreenAreaDefaults({2007, 5, 17});
    t.Source(CallSource::CallButt).PhNr1 = "0123456789";
    t.FacilityName = "StMary";
    std::ofstream(folder / "palette_3", std::ios::binary) << FormatPaletteRecord(t);
    std::ofstream(folder / "ward.csv", std::ios::binary)
        << "RoomNr,SerialNr\r\n201,SN-1\r\n202,\r\n203,SN-3\r\n";
    plan = LoadPlan(folder, "ward.csv", "palette_3", kToday);
  }

  // A ledger and a follower on the fixture's history, as the CLI and the
  // window make them.
  struct Planning {
    Planning(PlanLedgerTest& test)
        : ledger(test.History(), test.plan),
          follower(ledger, test.Recorder(), test.History().Changes()) {}
    PlanLedger ledger;
    PlanFollower follower;
  };

  HistoryRecorder& Recorder() {
    if (!planRecorder) planRecorder.emplace(History(), folder);
    return *planRecorder;
  }

  // STORE of the Green Area, followed by the history and then the plan.
  // The request names the followed row, as the window's does when its
  // button is clicked.
  DeviceOutcome StoreFollowed(Planning& p) {
    screen.planTag = p.follower.Tag();
    RecordedContext c = Context();
    c.events.Subscribe(Recorder());
    c.events.Subscribe(p.follower);
    return StoreIntoDevice(c);
  }

  void ChooseRow(Planning& p, int number, std::optional<std::string> unitSerial = std::nullopt) {
    const PlanRow* row = FindRow(plan, number);
    ASSERT_NE(row, nullptr);
    screen.green = RowConfiguration(plan, *row, kToday, unitSerial);
    screen.answers.assign(4, true);
    p.follower.Follow(number);
    screen.planTag = p.follower.Tag();
  }

  // A copy of the event `uuid` as another PC would send it: a new UUID,
  // the row and the time given, from the team. What a login with the
  // server's rights can insert.
  std::string CopyEvent(const std::string& uuid, int planRow, const std::string& timeUtc,
                        const std::string& planUuid = {}) {
    const std::string copy = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    Connection db(DbFile());
    const std::string columns =
        "time_local, command, port, port_target, unit_version, facility, room, serial,"
        " sent_count, outcome, outcome_text, messages, pc, technician, plan_row";
    EXPECT_EQ(db.Run({"INSERT INTO events (uuid, time_utc, origin, synced, plan_uuid, " + columns +
                          ") SELECT '" + copy + "', '" + timeUtc + "', 'team', 1, " +
                          (planUuid.empty() ? std::string("plan_uuid") : "'" + planUuid + "'") +
                          ", " + columns.substr(0, columns.rfind(',')) + ", " +
                          std::to_string(planRow) + " FROM events WHERE uuid = '" + uuid + "'",
                      "INSERT INTO event_records (event_id, sent, received, received_as_sent)"
                      " SELECT (SELECT id FROM events WHERE uuid = '" +
                          copy +
                          "'), sent, received, received_as_sent FROM event_records WHERE"
                          " event_id = (SELECT id FROM events WHERE uuid = '" +
                          uuid + "')"}),
              "");
    return copy;
  }

  // A STORE of the Green Area tagged with row `row` of the plan's first run,
  // kept in the history but followed by no ledger (another PC's, or this
  // PC's before it ended). Gives the event's UUID.
  std::string StoreTagged(int row, const UnitConfiguration& green,
                          const std::string& planUuid = {}) {
    screen.green = green;
    screen.answers.assign(4, true);
    screen.planTag = {planUuid.empty() ? plan.uuid : planUuid, row};
    RecordedContext c = Context();
    c.events.Subscribe(Recorder());
    EXPECT_EQ(StoreIntoDevice(c), DeviceOutcome::Done);
    screen.planTag = {};
    return History().LastRecordedUuid();
  }

  Plan plan;
  std::optional<HistoryRecorder> planRecorder;
};

}  // namespace dialset::test
