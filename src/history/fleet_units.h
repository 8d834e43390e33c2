#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "model/field_table.h"
#include "model/unit_configuration.h"

namespace dialset {

// How one field of a unit's last verified configuration stands against the
// other units of its facility.
enum class FleetMark {
  Same,           // it holds the facility's most common value (or has nothing to compare)
  Differs,        // it holds another value than most units of the facility
  NoCommonValue,  // the facility's units disagree: no value is held by more units than the others
};

// One unit, as the history knows it: found by its facility, room and serial
// number, with its newest event and its newest verified store.
struct FleetUnit {
  std::string facility;
  std::string room;
  std::string serial;
  StoredEvent lastEvent;  // without its records
  bool hasVerified = false;
  std::string verifiedTimeUtc;
  std::string verifiedTimeLocal;
  UnitConfiguration verified;  // what its last verified store sent, as a read shows it
  // One mark a field of FleetFields(); all Same when it has no verified store.
  std::vector<FleetMark> marks;
  bool Differs() const;
};

// The value most units of a facility hold in a field; empty when the units
// that have a verified store tie for it (or none has one).
struct FleetCommon {
  std::optional<std::string> value;
  int holders = 0;  // units that hold it
  int units = 0;    // units of the facility with a verified store
};

struct Fleet {
  std::vector<FleetUnit> units;  // by facility, room and serial number
  // facility -> one entry a field of FleetFields()
  std::map<std::string, std::vector<FleetCommon>> common;
  bool whole = false;  // the history was read whole
};

// The fields a facility's units are compared by: every field but the unit's
// own (its facility, room and serial number, its installation date).
const std::vector<FieldId>& FleetFields();

// Fills every unit's marks and the facilities' common values from the units'
// last verified configurations. A unit without a verified store is left out
// of the count and never marked.
void MarkFleet(Fleet& fleet);

// A unit as it is found: its facility, room and serial number (the unit's
// bytes).
struct UnitKey {
  std::string facility;
  std::string room;
  std::string serial;
};

// Reads `units` again into `fleet` (units the history just learned events
// of) and marks the fleet again: those units alone when every event is
// counted in its unit, else every unit.
void ReReadUnits(HistoryStore& store, Fleet& fleet, const std::vector<UnitKey>& units);

// Every unit of the history with its marks. A reading that fails or runs out
// of time gives what was read, tells the problem and leaves `whole` false.
Fleet ReadFleet(HistoryStore& store);

}  // namespace dialset
