/*
 * Chooses the records that stand for an event and unpacks them into a configuration.
 */
#include "event_configuration.h"

#include "model/parameter_list.h"

namespace dialset {

const std::vector<std::string>& RecordsOf(const DeviceEvent& event) {
  return event.sent.empty() ? event.received : event.sent;
}

UnitConfiguration ConfigurationOf(const DeviceEvent& event) {
  const std::vector<std::string>& records = RecordsOf(event);
  if (records.empty()) return {};
  ParameterList list;
  // The list counts from 1, so records[0] becomes record 1; records beyond kRecordCount are left
  // out.
  for (size_t n = 0; n < records.size() && static_cast<int>(n) < kRecordCount; ++n)
    list[static_cast<int>(n) + 1] = records[n];
  return UnpackToYellowArea(list);
}

}  // namespace dialset
