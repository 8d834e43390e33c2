/*
 * Fills a history store with made-up device events that hang together over three years, so that
 * reads show what earlier stores left in a unit. It first draws each facility's phone numbers and
 * lays out the units and PCs, then walks forward in time, picking a random unit for each event and
 * choosing a read or a store by that unit's state. The units and the random generator live outside
 * the batches, so a later batch carries on from the state an earlier one left. Events must
 * therefore be made in time order. A batch that fails ends the run with the store's problem text.
 */
#include "history_generator.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <random>

#include "history/event_insert.h"
#include "history/event_words.h"
#include "history/history_store.h"
#include "history/unit_text.h"
#include "model/defaults.h"
#include "model/parameter_list.h"
#include "model/technician.h"

namespace dialset::bench {

namespace {

// The length of this table is the upper limit for the number of facilities asked for; a larger
// number is cut to it.
constexpr const char* kFacilities[] = {
    "StMary",      "Northfield", "Riverside",  "OakHill",   "StJude",     "Lakeview",
    "Westgate",    "Elmwood",    "Harbour",    "Kingsway",  "Meadowbank", "Fairview",
    "Stonebridge", "Ashford",    "Bayside",    "Greenacre", "Hillcrest",  "Brookside",
    "Sunnydale",   "Millbrook",  "Clearwater", "Pinecrest", "Redhill",    "Southport"};
constexpr const char* kTechnicians[] = {"Anna Berg", "Tom Hale",  "Zoë Brandt", "Luis Ortega",
                                        "Mia Koch",  "Sam Patel", "Jonas Weiß", "Eve Lund"};
// Failed stores and failed reads both pick from here, and the text goes into the event both as its
// outcome text and as its message.
constexpr const char* kFailures[] = {
    "Serial|No answer from the device",
    "Serial|The device stopped answering",
};

// One unit's state as the events go by. Only a verified store changes holds and stored, so a
// refused or failed store leaves later reads showing the earlier content.
struct Unit {
  // Index into the before and now lists, not a number shown in the history.
  int facility = 0;
  std::string room;
  std::string serial;
  UnitConfiguration holds;
  bool stored = false;
};

std::string Digits(std::mt19937& random, int count) {
  std::string digits;
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + random() % 10);
  return digits;
}

// The parameter list is read from 1 to kRecordCount, so record 1 lands at index 0 of the result.
std::vector<std::string> Records(const UnitConfiguration& config) {
  ParameterList list;
  PackParameterList(config, list);
  std::vector<std::string> records;
  for (int n = 1; n <= kRecordCount; ++n) records.push_back(list[n]);
  return records;
}

// What a facility's units hold when set up as its technicians set them up:
// the switchboard on the call buttons, the staff and maintenance numbers.
UnitConfiguration FacilityConfiguration(const std::string& name, const std::string& switchboard,
                                        const std::string& staff) {
  UnitConfiguration config = GreenAreaDefaults({2024, 3, 1});
  config.FacilityName = name;
  for (CallSource source : {CallSource::CallButt, CallSource::Pendant, CallSource::BedButt})
    config.Source(source).PhNr1 = switchboard;
  config.Source(CallSource::CallButt).Light = "R";
  config.Source(CallSource::Pendant).Light = "G";
  config.StaffINPhNr = staff;
  // Built from the first six digits of the switchboard: 0123456789 gives 01234599. A facility
  // whose switchboard changes thus gets a new maintenance number too.
  config.MaintenancePhNr = switchboard.substr(0, 6) + "99";
  return config;
}

}  // namespace

GeneratedHistory GenerateHistory(const std::filesystem::path& folder, const HistoryShape& shape) {
  GeneratedHistory made;
  // Every random choice comes from this one generator, so the order of the draws matters: an added
  // or removed draw changes all that follow for the same seed. Event times and UUIDs come from the
  // clock and Qt, and differ between runs.
  std::mt19937 random(shape.seed);
  const int facilityCount =
      std::clamp(shape.facilities, 1, static_cast<int>(std::size(kFacilities)));

  // Each facility's numbers now and, for some, the numbers before a change:
  // units not stored since still hold the old switchboard.
  std::vector<UnitConfiguration> before, now;
  for (int f = 0; f < facilityCount; ++f) {
    const std::string switchboard = "0" + Digits(random, 9);
    const std::string staff = "0" + Digits(random, 9);
    before.push_back(FacilityConfiguration(kFacilities[f], switchboard, staff));
    // Facilities 0, 3, 6 and so on change their switchboard and keep their staff number; the
    // others have the same configuration in both lists.
    now.push_back(f % 3 == 0 ? FacilityConfiguration(kFacilities[f], "0" + Digits(random, 9), staff)
                             : before.back());
  }

  // About twenty events a unit over the years, as wards are visited again.
  std::vector<Unit> units(
      static_cast<size_t>(std::max(1, shape.units > 0 ? shape.units : shape.events / 20)));
  for (size_t u = 0; u < units.size(); ++u) {
    Unit& unit = units[u];
    // Units are dealt out to the facilities in turn, and the room number goes up after each full
    // round, so no two units share facility and room. With 24 facilities, unit 49 is in facility
    // 1, room 102.
    unit.facility = static_cast<int>(u % static_cast<size_t>(facilityCount));
    unit.room = std::to_string(100 + u / static_cast<size_t>(facilityCount));
    unit.serial = "SN" + std::to_string(100000 + u);
    unit.holds = GreenAreaDefaults({2019, 1, 1});
    made.serials.push_back(unit.serial);
  }
  made.units = static_cast<int>(units.size());

  std::vector<std::string> pcs;
  // This PC must stay at index 0: the insert below takes index 0 as an event made here and any
  // other as one from the team.
  pcs.push_back(PcName());
  for (int p = 1; p < std::max(1, shape.pcs); ++p) pcs.push_back("LAPTOP-TEAM" + std::to_string(p));

  // Three years, the newest event an hour ago.
  const qint64 newest = QDateTime::currentSecsSinceEpoch() - 3600;
  const qint64 span = 3LL * 365 * 24 * 3600;
  // Whole seconds between events: 100000 events over 94608000 seconds come 946 seconds apart. The
  // inner max keeps zero events from dividing by zero.
  const qint64 step = std::max<qint64>(1, span / std::max(1, shape.events));

  HistoryStore store(folder);
  constexpr int kBatch = 5000;
  for (int first = 0; first < shape.events; first += kBatch) {
    const int last = std::min(shape.events, first + kBatch);
    const bool written = store.InTransaction(
        "write generated events", std::chrono::minutes(5),
        [&](QSqlDatabase& db, std::string& error) {
          EventWriter writer(db);
          for (int i = first; i < last; ++i) {
            Unit& unit = units[random() % units.size()];
            const qint64 at = newest - span + static_cast<qint64>(i) * step;
            // With 100000 events, the changed numbers are stored from event 70001 on.
            const bool late = i > shape.events * 7 / 10;  // after the facilities' changes
            // A unit never stored is read first, then stored; later it is
            // read or stored again, now and then with a failure.
            const int roll = static_cast<int>(random() % 100);
            // A unit not yet stored gets a store for rolls 30 to 99, 70 in 100; a stored one for
            // rolls 0 to 39, 40 in 100.
            const bool store = unit.stored ? roll < 40 : roll >= 30;
            DeviceEvent event;
            event.command = store ? DeviceCommandKind::Store : DeviceCommandKind::Read;
            event.port = 1 + static_cast<int>(random() % 4);
            event.unitVersion = "Version 24.2";
            if (store) {
              UnitConfiguration target = (late ? now : before)[unit.facility];
              target.RoomNr = unit.room;
              target.SerialNr = unit.serial;
              event.sent = Records(target);
              const int fate = static_cast<int>(random() % 100);
              if (fate < 90) {
                event.outcome = EventOutcome::Verified;
                event.sentCount = kRecordCount;
                event.received = event.sent;
                unit.holds = target;
                unit.stored = true;
              } else if (fate < 94) {
                event.outcome = EventOutcome::AnsweredNo;
                event.messages = {"Store|Store the Green Area into the device?"};
              } else {
                event.outcome = EventOutcome::Failed;
                // Always fewer than kRecordCount, as the store broke off on the way, while sent
                // still lists all the records meant for the unit.
                event.sentCount = static_cast<int>(random() % kRecordCount);
                event.outcomeText = kFailures[random() % std::size(kFailures)];
                event.messages = {event.outcomeText};
              }
            } else if (roll % 17 == 0) {
              event.outcome = EventOutcome::Failed;
              event.outcomeText = kFailures[random() % std::size(kFailures)];
              event.messages = {event.outcomeText};
            } else {
              event.outcome = EventOutcome::Read;
              UnitConfiguration held = unit.holds;
              // A unit never stored holds plain defaults, so room and serial number are put into
              // the copy that is read; otherwise its reads could not be found by serial number. A
              // stored unit has both from its target.
              if (!unit.stored) {
                held.RoomNr = unit.room;
                held.SerialNr = unit.serial;
              }
              event.received = Records(held);
            }
            const int pc = static_cast<int>(random() % pcs.size());
            const QDateTime utc = QDateTime::fromSecsSinceEpoch(at, Qt::UTC);
            const QDateTime local = utc.toLocalTime();
            EventRow row;
            row.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
            row.pc = pcs[static_cast<size_t>(pc)];
            row.technician = kTechnicians[random() % std::size(kTechnicians)];
            row.timeUtc = utc.toString(Qt::ISODate).toStdString();
            // The conversion to a fixed offset makes Qt write the offset into the text, such as
            // +01:00; a plain local time would be written without it.
            row.timeLocal =
                local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate).toStdString();
            row.command = CommandWord(event.command);
            row.port = event.port;
            row.portTarget = "/dev/ttyUSB0";
            row.unitVersion = event.unitVersion;
            row.sentCount = event.sentCount;
            row.outcome = OutcomeWord(event.outcome);
            row.outcomeText = event.outcomeText;
            row.messages = event.messages.empty() ? std::string() : event.messages.front();
            row.received = event.received;
            row.sent = event.sent;
            // Another PC's events came through the team's server a little later.
            row.sentBy = "tech" + std::to_string(pc);
            row.arrivedUtc = utc.addSecs(5 + static_cast<qint64>(random() % 600))
                                 .toString(Qt::ISODate)
                                 .toStdString();
            bool fresh = false;
            QSqlError failure;
            if (!writer.Insert(row, pc == 0 ? EventSource::Here : EventSource::Team, fresh,
                               failure)) {
              error = failure.text().toStdString();
              return false;
            }
          }
          // This PC's events are on the server but for the newest 200.
          QSqlQuery synced(db);
          // Runs in each batch, and synced = 0 limits it to rows not yet marked. The limit
          // compares ids with the total number of events, which fits a file whose ids count up
          // from 1: for 100000 events, ids up to 99800 are marked.
          synced.prepare(QStringLiteral(
              "UPDATE events SET synced = 1 WHERE origin = 'here' AND synced = 0 AND id <= ?"));
          synced.addBindValue(shape.events - 200);
          if (!synced.exec()) {
            error = synced.lastError().text().toStdString();
            return false;
          }
          return true;
        });
    if (!written) {
      made.problem = store.Problem();
      return made;
    }
    // Set only once the batch is written, so after a failure it counts the events of the completed
    // batches.
    made.events = last;
  }
  return made;
}

}  // namespace dialset::bench
