// A history file written by the release before the compact records and the
// units' rows (schema 4: a row a record, read back kept beside what was
// sent) is brought up to date in place and loses nothing: every event with
// every record, the units as Units... shows them, the filters' findings, and
// events written after the upgrade beside those written before.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <filesystem>
#include <map>
#include <tuple>

#include "history/event_records.h"
#include "history/fleet_units.h"
#include "history/history_fixture.h"
#include "history/sql_connection.h"
#include "history/unit_text.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

const fs::path kSchema4File = fs::path(DIALSET_TEST_DATA) / "history-schema4.sqlite";

using Records = std::pair<std::vector<std::string>, std::vector<std::string>>;  // sent, received

// What the old file holds, read with plain SQL before anything opens it.
std::map<std::string, Records> RecordsByUuid(const fs::path& file) {
  std::map<std::string, Records> found;
  const QString name = QStringLiteral("schema4-reading");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QString::fromStdString(file.string()));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral(
        "SELECT e.uuid, r.direction, r.text FROM events e LEFT JOIN records r ON r.event_id ="
        " e.id ORDER BY e.id, r.direction, r.number")));
    while (q.next()) {
      Records& records = found[q.value(0).toString().toStdString()];
      if (q.value(1).isNull()) continue;
      (q.value(1).toString() == QLatin1String("sent") ? records.first : records.second)
          .push_back(UnitBytes(q.value(2).toString()));
    }
  }
  QSqlDatabase::removeDatabase(name);
  return found;
}

std::map<std::string, Records> RecordsByUuid(const std::vector<StoredEvent>& events) {
  std::map<std::string, Records> found;
  for (const StoredEvent& e : events) found[e.uuid] = {e.event.sent, e.event.received};
  return found;
}

using UnitLine = std::tuple<std::string, std::string, std::string, std::string, bool, std::string>;
std::vector<UnitLine> Lines(const Fleet& fleet) {
  std::vector<UnitLine> lines;
  for (const FleetUnit& u : fleet.units)
    lines.emplace_back(
        u.facility, u.room, u.serial, u.lastEvent.uuid, u.hasVerified,
        u.hasVerified ? UnitConfiguration(u.verified).Source(CallSource::CallButt).PhNr1 : "");
  return lines;
}

class HistoryUpgradeTest : public HistoryTest {
 protected:
  void SetUp() override {
    fs::copy_file(kSchema4File, DbFile());
    fs::permissions(DbFile(), fs::perms::owner_read | fs::perms::owner_write);
    before = RecordsByUuid(DbFile());
    ASSERT_GT(before.size(), 40u);
    for (const auto& [uuid, records] : before)
      recordRows += static_cast<int>(records.first.size() + records.second.size());
  }
  std::map<std::string, Records> before;
  int recordRows = 0;
};

TEST_F(HistoryUpgradeTest, EveryEventKeepsItsRecordsAndUnitsAndFiltersFindTheSame) {
  // The events, read whole and a page at a time, before the units are counted.
  const std::vector<StoredEvent> upgraded = History().Events();
  ASSERT_TRUE(History().LastReadWhole()) << History().Problem();
  EXPECT_EQ(RecordsByUuid(upgraded), before);
  for (StoredEvent e : upgraded) {
    const Records wanted{e.event.sent, e.event.received};
    e.event.sent.clear();
    e.event.received.clear();
    ASSERT_TRUE(History().LoadRecords(e));
    EXPECT_EQ((Records{e.event.sent, e.event.received}), wanted) << e.uuid;
  }
  {
    // In place: the version moved on, and the rows of the records written
    // before are all still there.
    Connection db(DbFile());
    QSqlQuery q(db.Db());
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), HistoryStore::kSchemaVersion);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM records")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), recordRows);
  }

  // The same units and the same filter findings before and after the
  // earlier events are counted in the units' rows.
  const Fleet asked = ReadFleet(History());
  ASSERT_TRUE(asked.whole) << History().Problem();
  const std::vector<EventFilter> filters{
      {"", "", "SN", false}, {"", "201", "", false}, {"", "", "0201", false}, {"", "", "", true}};
  std::vector<std::vector<std::string>> found;
  for (const EventFilter& filter : filters) {
    std::vector<std::string> uuids;
    for (const StoredEvent& e : History().EventsPage(filter, std::nullopt, 500).events)
      uuids.push_back(e.uuid);
    found.push_back(uuids);
  }
  HistoryStore::CheckProgress progress;
  for (int step = 0; step < 20 && !progress.unitsCounted; ++step)
    progress = History().CheckSomeMore(std::chrono::milliseconds(500));
  ASSERT_TRUE(progress.unitsCounted);
  const Fleet counted = ReadFleet(History());
  EXPECT_EQ(Lines(counted), Lines(asked));
  EXPECT_FALSE(counted.units.empty());
  for (size_t f = 0; f < filters.size(); ++f) {
    std::vector<std::string> uuids;
    for (const StoredEvent& e : History().EventsPage(filters[f], std::nullopt, 500).events)
      uuids.push_back(e.uuid);
    EXPECT_EQ(uuids, found[f]) << f;
    EXPECT_FALSE(uuids.empty()) << f;
  }

  // An event written after the upgrade is kept the new way, beside the old.
  Store();
  ASSERT_EQ(Vector(device->Records()), Packed(screen.green));
  const std::vector<StoredEvent> after = EventsOnDisk();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.front().event.sent, Packed(screen.green));
  EXPECT_EQ(after.front().event.received, Packed(screen.green));
  std::map<std::string, Records> old = RecordsByUuid(after);
  old.erase(after.front().uuid);
  EXPECT_EQ(old, before);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
}  // namespace dialset::test
