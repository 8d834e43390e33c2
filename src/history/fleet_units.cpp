#include "fleet_units.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <tuple>
#include <unordered_map>

#include "history/event_configuration.h"
#include "history/event_records.h"
#include "history/unit_summary.h"
#include "history/unit_text.h"

namespace dialset {

namespace {

// A fleet of thousands of units is read in well under a second; the budget
// only keeps a hostile file from holding the window.
constexpr std::chrono::milliseconds kFleetBudget{10000};

// The newest event of each unit that `condition` lets through (on the
// events `x`): its id. A team event counts by its arrival on the server,
// which the server sets, not by the time its sender wrote: a forged time
// far ahead would otherwise stay a unit's newest for ever.
QString NewestOfEachUnit(const char* condition) {
  return QStringLiteral(
             "SELECT (SELECT x.id FROM events x WHERE x.facility = u.facility AND x.room = u.room"
             " AND x.serial = u.serial %1 ORDER BY CASE WHEN x.origin = 'team' AND"
             " x.arrived_utc <> '' THEN x.arrived_utc ELSE x.time_utc END DESC, x.id DESC"
             " LIMIT 1)"
             " FROM (SELECT DISTINCT facility, room, serial FROM events) u")
      .arg(QLatin1String(condition));
}

std::string Key(const std::string& facility, const std::string& room, const std::string& serial) {
  // A unit's texts hold no NUL: the gate refuses control characters.
  return facility + '\0' + room + '\0' + serial;
}

}  // namespace

bool FleetUnit::Differs() const {
  return std::any_of(marks.begin(), marks.end(), [](FleetMark m) { return m != FleetMark::Same; });
}

const std::vector<FieldId>& FleetFields() {
  static const std::vector<FieldId> fields = [] {
    std::vector<FieldId> chosen;
    for (const Field& field : Fields()) {
      switch (field.kind) {
        case FieldKind::FacilityName:
        case FieldKind::RoomNumber:
        case FieldKind::SerialNumber:
        case FieldKind::DateIndex:
          continue;
        default:
          chosen.push_back(field.id);
      }
    }
    return chosen;
  }();
  return fields;
}

void MarkFleet(Fleet& fleet) {
  const std::vector<FieldId>& fields = FleetFields();
  // facility -> field -> value -> units holding it
  std::map<std::string, std::vector<std::map<std::string, int>>> counts;
  for (const FleetUnit& unit : fleet.units) {
    if (!unit.hasVerified) continue;
    auto& facility = counts[unit.facility];
    facility.resize(fields.size());
    for (size_t f = 0; f < fields.size(); ++f) ++facility[f][TextOf(unit.verified, fields[f])];
  }
  fleet.common.clear();
  for (const auto& [facility, perField] : counts) {
    std::vector<FleetCommon>& common = fleet.common[facility];
    for (const auto& values : perField) {
      FleetCommon c;
      bool tie = false;
      for (const auto& [value, holders] : values) {
        c.units += holders;
        if (holders > c.holders) {
          c.holders = holders;
          c.value = value;
          tie = false;
        } else if (holders == c.holders) {
          tie = true;
        }
      }
      if (tie) c.value.reset();
      common.push_back(c);
    }
  }
  for (FleetUnit& unit : fleet.units) {
    unit.marks.assign(fields.size(), FleetMark::Same);
    if (!unit.hasVerified) continue;
    const std::vector<FleetCommon>& common = fleet.common[unit.facility];
    for (size_t f = 0; f < fields.size(); ++f) {
      if (!common[f].value)
        unit.marks[f] = FleetMark::NoCommonValue;
      else if (TextOf(unit.verified, fields[f]) != *common[f].value)
        unit.marks[f] = FleetMark::Differs;
    }
  }
}

namespace {

// The units of `only` (every unit when null), read into `fleet` with their
// newest event and newest verified store; `fleet.whole` tells whether it
// was read whole. Not marked.
void ReadUnits(HistoryStore& store, const std::vector<UnitKey>* only, Fleet& fleet) {
  fleet.whole = store.InReading(
      "read the units", kFleetBudget, [&fleet, only](QSqlDatabase& db, std::string& error) {
        const auto failed = [&error](const QSqlError& e) {
          error = e.text().toStdString();
          return false;
        };
        // The units' own rows when every event is counted in them; else
        // the events themselves, as an earlier release's file is read
        // until its events are counted (then every unit is read again).
        bool counted = false;
        if (QSqlError e; !UnitSummaryComplete(db, counted, e)) return failed(e);
        const std::vector<UnitKey>* some = counted ? only : nullptr;
        // A statement for so many units at most, however many a sync brought.
        constexpr size_t kUnitsAtOnce = 500;
        const size_t slices = some ? (some->size() + kUnitsAtOnce - 1) / kUnitsAtOnce : 1;
        std::unordered_map<std::string, size_t> at;
        for (size_t slice = 0; slice < slices; ++slice) {
          QString ofUnits;
          std::vector<const UnitKey*> keys;
          if (some) {
            QStringList tuples;
            for (size_t u = slice * kUnitsAtOnce;
                 u < std::min(some->size(), (slice + 1) * kUnitsAtOnce); ++u) {
              keys.push_back(&(*some)[u]);
              tuples << QStringLiteral("(?, ?, ?)");
            }
            ofUnits = QStringLiteral(" AND (facility, room, serial) IN (VALUES %1)")
                          .arg(tuples.join(QStringLiteral(", ")));
          }
          const auto bind = [&keys](QSqlQuery& query) {
            for (const UnitKey* key : keys) {
              query.addBindValue(UnitText(key->facility));
              query.addBindValue(UnitText(key->room));
              query.addBindValue(UnitText(key->serial));
            }
          };
          const QString newest =
              counted ? QStringLiteral("SELECT newest_event_id FROM units WHERE 1%1").arg(ofUnits)
                      : NewestOfEachUnit("");
          const QString newestVerified =
              counted ? QStringLiteral(
                            "SELECT verified_event_id FROM units WHERE"
                            " verified_event_id > 0%1")
                            .arg(ofUnits)
                      : NewestOfEachUnit("AND x.command = 'STORE' AND x.outcome = 'verified'");

          QSqlQuery last(db);
          last.setForwardOnly(true);
          last.prepare(QStringLiteral("SELECT %1 FROM events WHERE id IN (%2)"
                                      " ORDER BY facility, room, serial")
                           .arg(EventColumnList(), newest));
          bind(last);
          if (!last.exec()) return failed(last.lastError());
          const EventRowReader lastColumns(last);
          while (last.next()) {
            FleetUnit unit;
            unit.lastEvent = StoredEventOf(lastColumns.Read(last));
            unit.facility = unit.lastEvent.facility;
            unit.room = unit.lastEvent.room;
            unit.serial = unit.lastEvent.serial;
            at.emplace(Key(unit.facility, unit.room, unit.serial), fleet.units.size());
            fleet.units.push_back(std::move(unit));
          }
          if (last.lastError().isValid()) return failed(last.lastError());
          last.finish();

          // Each unit's newest verified store and what it sent.
          QSqlQuery verified(db);
          verified.setForwardOnly(true);
          verified.prepare(
              QStringLiteral("SELECT e.id AS id, e.facility AS facility, e.room AS room,"
                             " e.serial AS serial, e.time_utc AS time_utc,"
                             " e.time_local AS time_local, r.sent AS sent FROM events e LEFT JOIN"
                             " event_records r ON r.event_id = e.id WHERE e.id IN (%1)")
                  .arg(newestVerified));
          bind(verified);
          if (!verified.exec()) return failed(verified.lastError());
          const EventRowReader verifiedColumns(verified);
          // The records as the store kept them, beside the event's columns.
          const int packedSent = verified.record().indexOf(QStringLiteral("sent"));
          while (verified.next()) {
            const EventRow event = verifiedColumns.Read(verified);
            const auto found = at.find(Key(event.facility, event.room, event.serial));
            if (found == at.end()) continue;
            DeviceEvent sent;
            // A verified store kept as an earlier release kept it has its
            // records in their own rows.
            if (!verified.value(packedSent).isNull()) {
              std::optional<std::vector<std::string>> records =
                  UnpackRecords(verified.value(packedSent).toByteArray());
              if (!records) continue;  // not as DialSet keeps them: no verified values shown
              sent.sent = std::move(*records);
            } else {
              std::vector<std::string> received;
              if (QSqlError e; !ReadEventRecords(db, event.localId, sent.sent, received, e))
                return failed(e);
            }
            if (sent.sent.empty()) continue;
            FleetUnit& unit = fleet.units[found->second];
            unit.hasVerified = true;
            unit.verifiedTimeUtc = event.timeUtc;
            unit.verifiedTimeLocal = event.timeLocal;
            unit.verified = ConfigurationOf(sent);
          }
          if (verified.lastError().isValid()) return failed(verified.lastError());
        }
        return true;
      });
  const auto byUnit = [](const FleetUnit& a, const FleetUnit& b) {
    return std::tie(a.facility, a.room, a.serial) < std::tie(b.facility, b.room, b.serial);
  };
  if (only) std::sort(fleet.units.begin(), fleet.units.end(), byUnit);
}

}  // namespace

Fleet ReadFleet(HistoryStore& store) {
  Fleet fleet;
  ReadUnits(store, nullptr, fleet);
  MarkFleet(fleet);
  return fleet;
}

void ReReadUnits(HistoryStore& store, Fleet& fleet, const std::vector<UnitKey>& units) {
  if (units.empty()) return;
  Fleet read;
  ReadUnits(store, &units, read);
  const auto byUnit = [](const FleetUnit& a, const FleetUnit& b) {
    return std::tie(a.facility, a.room, a.serial) < std::tie(b.facility, b.room, b.serial);
  };
  // Every unit read is new or newer than the one shown: merged in place.
  for (FleetUnit& unit : read.units) {
    const auto place = std::lower_bound(fleet.units.begin(), fleet.units.end(), unit, byUnit);
    if (place != fleet.units.end() && !byUnit(unit, *place))
      *place = std::move(unit);
    else
      fleet.units.insert(place, std::move(unit));
  }
  fleet.whole = fleet.whole && read.whole;
  MarkFleet(fleet);
}

}  // namespace dialset
