#pragma once
// Events as the history keeps them, made for the team's tests: every byte
// value in the records, Latin-1 in the unit's texts, UTF-8 in the port's path.
#include <QUuid>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "model/technician.h"
#include "seams/history_sink.h"

namespace dialset::test {

inline DeviceEvent TeamEvent(int n) {
  DeviceEvent e;
  e.command = n % 2 ? DeviceCommandKind::Store : DeviceCommandKind::Read;
  e.endedAt = std::chrono::system_clock::now() - std::chrono::minutes(n);
  e.port = 1 + n % 24;
  e.portTarget = "COM1 \u2192 /dev/ttyUSB" + std::to_string(n) + " (present)";
  e.unitVersion = "V2.4\xE9";
  for (int k = 1; k <= 24; ++k)
    e.received.push_back("R" + std::to_string(n) + "-" + std::to_string(k) + ",\xB0\x7F");
  // Every byte value, in records of a unit's 24 bytes (the server takes no
  // longer ones): records 13 to 23 carry the bytes 0 to 255 in order.
  for (int b = 0; b < 256; ++b) {
    std::string& record = e.received[12 + b / 24];
    if (b % 24 == 0) record.clear();
    record += static_cast<char>(b);
  }
  if (e.command == DeviceCommandKind::Store) {
    e.sent = e.received;
    e.sent[0] = "sent\\\"'" + std::to_string(n);
    e.sentCount = 24;
    e.outcome = EventOutcome::Verified;
  } else {
    e.outcome = EventOutcome::Read;
  }
  e.outcomeText = "Caf\xE9 " + std::to_string(n);
  e.messages = {"Verify|VERIFY SUCEEDED !", "Note|line \xE9\x01"};
  return e;
}

// Keeps `count` events in `folder`'s history as the given technician.
inline std::vector<std::string> RecordEvents(const std::filesystem::path& folder, int count,
                                             const std::string& technician, int first = 0) {
  KeepTechnicianName(folder, technician);
  HistoryStore store(folder);
  std::vector<std::string> uuids;
  for (int n = first; n < first + count; ++n) {
    store.Record(TeamEvent(n));
    uuids.push_back(store.LastRecordedUuid());
  }
  return uuids;
}

inline std::vector<StoredEvent> EventsIn(const std::filesystem::path& folder) {
  HistoryStore store(folder);
  return store.Events();
}

// An INSERT of one event as another PC's DialSet sends it to the server,
// made an hour ago, with some of its values replaced by SQL expressions
// (column -> expression).
inline std::string ServerEventInsert(const std::string& uuid,
                                     const std::map<std::string, std::string>& replaced = {}) {
  const std::pair<const char*, std::string> columns[] = {
      {"uuid", "'" + uuid + "'"},
      {"pc", "'other-pc'"},
      {"technician", "'Ben Olsen'"},
      {"time_utc",
       "to_char(now() AT TIME ZONE 'UTC' - interval '1 hour', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')"},
      {"time_local", "'2026-12-13T16:30:05+01:00'"},
      {"command", "'READ'"},
      {"port", "2"},
      {"port_target", "'COM2'"},
      {"unit_version", "'\\x5632'::bytea"},
      {"facility", "''"},
      {"room", "''"},
      {"serial", "''"},
      {"sent_count", "0"},
      {"outcome", "'read'"},
      {"outcome_text", "''"},
      {"messages", "''"},
      {"plan_uuid", "''"},
      {"plan_row", "0"},
      {"received", "array_fill('\\x41ff'::bytea, ARRAY[24])"},
      {"sent", "'{}'"},
  };
  std::string names, values;
  for (const auto& [name, value] : columns) {
    const auto replacement = replaced.find(name);
    names += (names.empty() ? "" : ", ") + std::string(name);
    values += (values.empty() ? "" : ", ") +
              (replacement == replaced.end() ? value : replacement->second);
  }
  for (const auto& [name, value] : replaced) {
    bool known = false;
    for (const auto& column : columns) known = known || name == column.first;
    if (!known) {
      names += ", " + name;
      values += ", " + value;
    }
  }
  return "INSERT INTO dialset.events (" + names + ") VALUES (" + values + ")";
}

// SQL for the UTC time `interval` from now ("23 hours", "-4 hours") as an
// event writes it.
inline std::string UtcTimeIn(const std::string& interval) {
  return "to_char(now() AT TIME ZONE 'UTC' + interval '" + interval +
         "', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')";
}

// A fresh UUID, as the server writes it.
inline std::string NewUuid() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

}  // namespace dialset::test
