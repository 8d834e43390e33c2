#pragma once
#include "model/unit_configuration.h"
#include "seams/history_sink.h"

namespace dialset {

// The records an event stands for: those a STORE sent (what it meant the unit
// to hold), else those received; empty when it has neither.
const std::vector<std::string>& RecordsOf(const DeviceEvent& event);

// The configuration those records give, as the Yellow Area would show it
// after a read; every value empty when the event has no records.
UnitConfiguration ConfigurationOf(const DeviceEvent& event);

}  // namespace dialset
