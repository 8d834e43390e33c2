#pragma once
#include <QDateTime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_fixture.h"
#include "commands/read_from_device.h"
#include "commands/store_into_device.h"
#include "history/event_insert.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "model/defaults.h"

namespace dialset::test {

// The device commands on simulated time against the simulated device, with
// the history kept in a real SQLite file in the test's working folder.
class HistoryTest : public CommandTest {
 protected:
  HistoryTest() {
    screen.green = PreparedGreenArea();
    host.SetPollTick();
  }

  HistoryStore& History() {
    if (!history) {
      history = std::make_unique<HistoryStore>(folder);
      history->SetProblemHandler(
          [this](const std::string& problem) { problems.push_back(problem); });
    }
    return *history;
  }

  RecordedContext Recorded() {
    RecordedContext c = Context();
    recorder.emplace(History(), folder);
    c.events.Subscribe(*recorder);
    return c;
  }
  void Read() {
    RecordedContext c = Recorded();
    ReadFromDevice(c);
  }
  void Store() {
    RecordedContext c = Recorded();
    StoreIntoDevice(c);
  }

  // The events as a fresh look at the file finds them, newest first.
  std::vector<StoredEvent> EventsOnDisk() const {
    HistoryStore fresh(folder);
    return fresh.Events();
  }

  std::vector<std::string> Packed(const UnitConfiguration& green) const {
    ParameterList list;
    PackParameterList(green, list);
    std::vector<std::string> records;
    for (int n = 1; n <= 24; ++n) records.push_back(list[n]);
    return records;
  }
  static std::vector<std::string> Vector(const sim::DeviceRecords& records) {
    return {records.begin(), records.end()};
  }

  std::string Bytes(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path DbFile() const { return folder / HistoryStore::kFileName; }

  // Keeps an event of another PC as a sync keeps it: `records` sent (a
  // STORE, verified) or received (a READ), with the server's login and
  // arrival.
  void KeepTeamEvent(const std::string& uuid, DeviceCommandKind command,
                     const std::vector<std::string>& records, const std::string& timeUtc,
                     const std::string& arrivedUtc, const std::string& sentBy,
                     const std::string& pc = "pc-b", const std::string& technician = "Ben") {
    EventRow row;
    row.uuid = uuid;
    row.pc = pc;
    row.technician = technician;
    row.timeUtc = timeUtc;
    row.timeLocal = timeUtc;
    row.command = command == DeviceCommandKind::Store ? "STORE" : "READ";
    row.port = 1;
    row.outcome = command == DeviceCommandKind::Store ? "verified" : "read";
    row.received = records;
    if (command == DeviceCommandKind::Store) {
      row.sent = records;
      row.sentCount = 24;
    }
    row.sentBy = sentBy;
    row.arrivedUtc = arrivedUtc;
    ASSERT_TRUE(History().InTransaction("keep", std::chrono::seconds(5),
                                        [&](QSqlDatabase& db, std::string& error) {
                                          int kept = 0;
                                          return KeepTeamRows(db, {row}, kept, error) && kept == 1;
                                        }))
        << History().Problem();
  }

  // ISO 8601 UTC, `offset` from now.
  static std::string UtcFromNow(std::chrono::seconds offset) {
    return QDateTime::currentDateTimeUtc()
        .addSecs(offset.count())
        .toString(Qt::ISODate)
        .toStdString();
  }

  std::unique_ptr<HistoryStore> history;
  std::optional<HistoryRecorder> recorder;  // the history's listener of the last command
  std::vector<std::string> problems;
};

}  // namespace dialset::test
