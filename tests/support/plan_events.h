#pragma once
// Events of a plan's rooms as the history keeps them, for the tests of the
// plan, its reports and the team: a STORE whose unit read back exactly what
// the room's row stores.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "model/parameter_list.h"
#include "plan/plan_file.h"
#include "seams/history_sink.h"

namespace dialset::test {

// The 24 records a unit holding row `row` of `plan` reads back; `unitSerial`
// is the unit's own serial number, kept by a row that gives none.
inline std::vector<std::string> RowRecords(
    const Plan& plan, const PlanRow& row, const CalendarDate& day,
    const std::optional<std::string>& unitSerial = std::nullopt) {
  ParameterList list;
  PackParameterList(RowConfiguration(plan, row, day, unitSerial), list);
  std::vector<std::string> records;
  for (int n = 1; n <= kRecordCount; ++n) records.push_back(list[n]);
  return records;
}

// A verified STORE of the row, tagged with the plan's first run and the row,
// ended at `endedAt`.
inline DeviceEvent VerifiedRowStore(
    const Plan& plan, const PlanRow& row, const CalendarDate& day,
    std::chrono::system_clock::time_point endedAt = std::chrono::system_clock::now()) {
  DeviceEvent event;
  event.command = DeviceCommandKind::Store;
  event.endedAt = endedAt;
  event.port = 1;
  event.unitVersion = "Version 24.2";
  event.sent = RowRecords(plan, row, day);
  event.received = event.sent;
  event.sentCount = kRecordCount;
  event.outcome = EventOutcome::Verified;
  event.planUuid = plan.uuid;
  event.planRow = row.number;
  return event;
}

}  // namespace dialset::test
