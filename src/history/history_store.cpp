#include "history_store.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "history/event_configuration.h"
#include "history/event_insert.h"
#include "history/event_records.h"
#include "history/event_words.h"
#include "history/history_file.h"
#include "history/history_schema.h"
#include "history/pending_events.h"
#include "history/unit_summary.h"
#include "history/unit_text.h"
#include "model/console_text.h"
#include "model/technician.h"

namespace dialset {

namespace {

// Time allowed to the statements of one look at the file, of one event's
// write and of one reading of the events: far more than a history of
// thousands of units needs, far less than a technician waits for a window.
constexpr std::chrono::milliseconds kCheckBudget{5000};
constexpr std::chrono::milliseconds kWriteBudget{5000};
// How long a command's event waits for another connection that holds the
// file before it goes to the journal instead: a command never waits for the
// team's sync.
constexpr int kWriteWaitMs = 200;
// How long the other statements wait for a connection that holds the file.
constexpr int kOtherWaitMs = 5000;

std::string Join(const std::vector<std::string>& lines) {
  std::string joined;
  for (const auto& line : lines) joined += (joined.empty() ? "" : "\n") + line;
  return joined;
}

std::vector<std::string> Split(const std::string& joined) {
  std::vector<std::string> lines;
  if (joined.empty()) return lines;
  size_t start = 0;
  for (size_t end; (end = joined.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(joined.substr(start, end - start));
  lines.push_back(joined.substr(start));
  return lines;
}

// The file is damaged, not merely out of reach: SQLITE_CORRUPT or SQLITE_NOTADB.
bool IsDamage(const QSqlError& error) {
  const int code = error.nativeErrorCode().toInt() & 0xff;
  return code == 11 || code == 26;
}

// Another connection holds the file (the team's sync keeping a batch,
// another program's write): SQLITE_BUSY or SQLITE_LOCKED.
bool IsBusy(const QSqlError& error) {
  const int code = error.nativeErrorCode().toInt() & 0xff;
  return code == 5 || code == 6;
}

std::string Describe(const QSqlError& error) {
  return error.text().toStdString();
}

// The event with its times in words and the fields a unit is found by.
StoredEvent Stamped(const DeviceEvent& event) {
  StoredEvent stored;
  const QDateTime utc = QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(event.endedAt.time_since_epoch())
          .count(),
      Qt::UTC);
  stored.timeUtc = utc.toString(Qt::ISODate).toStdString();
  const QDateTime local = utc.toLocalTime();
  stored.timeLocal =
      local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate).toStdString();
  const UnitConfiguration unit = ConfigurationOf(event);
  stored.facility = unit.FacilityName;
  stored.room = unit.RoomNr;
  stored.serial = unit.SerialNr;
  return stored;
}

}  // namespace

StoredEvent StoredEventOf(EventRow&& row) {
  StoredEvent e;
  e.id = row.localId;
  e.timeUtc = std::move(row.timeUtc);
  e.timeLocal = std::move(row.timeLocal);
  e.event.command = row.command == "STORE" ? DeviceCommandKind::Store : DeviceCommandKind::Read;
  e.event.port = row.port;
  e.event.portTarget = std::move(row.portTarget);
  e.event.unitVersion = std::move(row.unitVersion);
  e.facility = std::move(row.facility);
  e.room = std::move(row.room);
  e.serial = std::move(row.serial);
  e.event.sentCount = row.sentCount;
  e.event.outcome = OutcomeFromWord(row.outcome);
  e.event.outcomeText = std::move(row.outcomeText);
  e.event.messages = Split(row.messages);
  e.uuid = std::move(row.uuid);
  e.pc = std::move(row.pc);
  e.technician = std::move(row.technician);
  e.event.planUuid = std::move(row.planUuid);
  e.event.planRow = row.planRow;
  e.origin = row.origin == "team" ? EventOrigin::Team : EventOrigin::Here;
  e.synced = row.synced;
  e.sentBy = std::move(row.sentBy);
  e.arrivedUtc = std::move(row.arrivedUtc);
  e.event.received = std::move(row.received);
  e.event.sent = std::move(row.sent);
  return e;
}

namespace {

// Runs the selection of the events a filter lets through, newest first, after
// `after` when given, at most `limit` (0: all). A text filter is looked up
// first among the units (or, in a file whose events are not all counted in
// its units yet, among the distinct values of its column, which its index
// holds), and the events are then taken by those units or values: a rare
// serial number is found without reading every event. Returns the error;
// none when it ran.
QSqlError SelectEvents(QSqlDatabase& db, QSqlQuery& query, const EventFilter& filter,
                       const std::optional<PagePlace>& after, int limit,
                       const std::vector<long long>* among = nullptr) {
  bool counted = false;
  if (QSqlError error; !UnitSummaryComplete(db, counted, error)) return error;
  QStringList where, ofUnits;
  std::vector<QVariant> values;
  const auto contains = [&](const char* column, const std::string& text) {
    if (text.empty()) return;
    const QString found =
        QStringLiteral("instr(lower(%1), lower(?)) > 0").arg(QLatin1String(column));
    if (counted)
      ofUnits << found;
    else
      where << QStringLiteral("%1 IN (SELECT DISTINCT %1 FROM events WHERE %2)")
                   .arg(QLatin1String(column), found);
    values.emplace_back(UnitText(text));
  };
  contains("facility", filter.facility);
  contains("room", filter.room);
  contains("serial", filter.serial);
  // The events of a few units are found by their units and sorted; those of
  // many are met soon enough walking all events newest first.
  QString walk;
  if (!ofUnits.isEmpty()) {
    const QString units = ofUnits.join(QStringLiteral(" AND "));
    where << QStringLiteral(
                 "(facility, room, serial) IN (SELECT facility, room, serial FROM units"
                 " WHERE %1)")
                 .arg(units);
    if (limit > 0) {
      QSqlQuery size(db);
      size.setForwardOnly(true);
      size.prepare(QStringLiteral("SELECT (SELECT coalesce(sum(events), 0) FROM units WHERE %1),"
                                  " (SELECT coalesce(max(id), 0) FROM events)")
                       .arg(units));
      for (int i = 0; i < ofUnits.size(); ++i) size.bindValue(i, values[static_cast<size_t>(i)]);
      if (!size.exec() || !size.next()) return size.lastError();
      const double matched = size.value(0).toDouble();
      const double events = size.value(1).toDouble();
      walk = QStringLiteral(" INDEXED BY %1")
                 .arg(matched * matched > limit * events ? QStringLiteral("events_time")
                                                         : QStringLiteral("events_unit"));
    }
  }
  if (filter.madeHereOnly) where << QStringLiteral("origin = 'here'");
  if (among) {
    // Numbers only: written into the statement, found by the primary key.
    QStringList ids;
    for (const long long id : *among) ids << QString::number(id);
    where << QStringLiteral("id IN (%1)").arg(ids.join(QLatin1Char(',')));
  }
  if (after) {
    where << QStringLiteral("(time_utc, id) < (?, ?)");
    values.emplace_back(UnitText(after->timeUtc));
    values.emplace_back(after->id);
  }
  QString sql = QStringLiteral("SELECT %1 FROM events%2").arg(EventColumnList(), walk);
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
  sql += QStringLiteral(" ORDER BY time_utc DESC, id DESC");
  if (limit > 0) sql += QStringLiteral(" LIMIT %1").arg(limit);
  query.setForwardOnly(true);
  if (!query.prepare(sql)) return query.lastError();
  for (size_t i = 0; i < values.size(); ++i) query.bindValue(static_cast<int>(i), values[i]);
  if (!query.exec()) return query.lastError();
  return {};
}

// The sum of the lengths of every column of an event, for the check: reading
// a value's length reads the value.
QString EveryValuesLength() {
  QStringList lengths;
  for (const EventColumn& column : EventColumns())
    lengths << QStringLiteral("length(%1)").arg(QLatin1String(column.name));
  return lengths.join(QStringLiteral(" + "));
}

// An event as the journal beside the file keeps it.
EventRow PendingRowOf(const DeviceEvent& event, const StoredEvent& stored) {
  EventRow row;
  row.uuid = stored.uuid;
  row.pc = stored.pc;
  row.technician = stored.technician;
  row.timeUtc = stored.timeUtc;
  row.timeLocal = stored.timeLocal;
  row.command = CommandWord(event.command);
  row.port = event.port;
  row.portTarget = event.portTarget;
  row.unitVersion = event.unitVersion;
  row.facility = stored.facility;
  row.room = stored.room;
  row.serial = stored.serial;
  row.sentCount = event.sentCount;
  row.outcome = OutcomeWord(event.outcome);
  row.outcomeText = event.outcomeText;
  row.messages = Join(event.messages);
  row.planUuid = event.planUuid;
  row.planRow = event.planRow;
  row.received = event.received;
  row.sent = event.sent;
  return row;
}

void EventOfPendingRow(const EventRow& row, DeviceEvent& event, StoredEvent& stored) {
  stored.uuid = row.uuid;
  stored.pc = row.pc;
  stored.technician = row.technician;
  stored.timeUtc = row.timeUtc;
  stored.timeLocal = row.timeLocal;
  event.command = row.command == "STORE" ? DeviceCommandKind::Store : DeviceCommandKind::Read;
  event.port = row.port;
  event.portTarget = row.portTarget;
  event.unitVersion = row.unitVersion;
  event.sentCount = row.sentCount;
  event.outcome = OutcomeFromWord(row.outcome);
  event.outcomeText = row.outcomeText;
  event.messages = Split(row.messages);
  event.planUuid = row.planUuid;
  event.planRow = row.planRow;
  event.received = row.received;
  event.sent = row.sent;
  // A unit is found by what its records say, never by what the journal says.
  const UnitConfiguration unit = ConfigurationOf(event);
  stored.facility = unit.FacilityName;
  stored.room = unit.RoomNr;
  stored.serial = unit.SerialNr;
}

}  // namespace

HistoryStore::HistoryStore(std::filesystem::path folder)
    : folder_(std::move(folder)),
      connection_(QStringLiteral("history-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
}

HistoryStore::~HistoryStore() {
  Close();
}

void HistoryStore::Close() {
  if (QSqlDatabase::contains(connection_)) {
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
  }
  open_ = false;
}

bool HistoryStore::Open() {
  if (open_) return true;
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
    Fail("the SQLite driver of Qt is not installed (Debian package libqt6sql6-sqlite)");
    return false;
  }
  // A file found wrong is moved aside once; the new one must then do.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string why;
    switch (Connect(why)) {
      case Found::Ready:
        AddPendingEvents();
        return true;
      case Found::Failed:
        Close();
        return false;
      case Found::NotOurs:
        Close();
        if (attempt > 0 || !MoveAside(why)) return false;
        break;
    }
  }
  return false;
}

HistoryStore::Found HistoryStore::Connect(std::string& why) {
  const FileCheck file = PrepareHistoryFile(File());
  if (file.state == FileState::NotAFile) {
    why = "was not a regular file";
    return Found::NotOurs;
  }
  if (file.state == FileState::Unreachable) {
    Fail(file.why);
    return Found::Failed;
  }
  // Every handle on the connection is gone before Close() removes it.
  std::optional<std::string> cannotOpen;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(QString::fromStdString(File().string()));
    if (!db.open())
      cannotOpen = "cannot open " + File().string() + ": " + Describe(db.lastError());
    else if (const std::string refused = GuardConnection(db, deadline_); !refused.empty())
      cannotOpen = "cannot open " + File().string() + " safely: " + refused;
  }
  open_ = true;
  if (cannotOpen) {
    Fail(*cannotOpen);
    return Found::Failed;
  }
  return Prepare(why);
}

// Checks the file and makes its tables when it is new. The file is ours only
// when it is whole and holds exactly the tables and indexes DialSet makes.
HistoryStore::Found HistoryStore::Prepare(std::string& why) {
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  // Nothing reads the whole file before its first write: a history of years
  // would hold every command up. Damage is found by the reads and writes
  // that meet it, and by CheckSomeMore, off every command's path.
  const QueryBudget budget(deadline_, kCheckBudget);
  QSqlQuery version(db);
  if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
    if (IsDamage(version.lastError())) {
      why = "was damaged";
      return Found::NotOurs;
    }
    Fail("cannot read " + File().string() + ": " + Describe(version.lastError()));
    return Found::Failed;
  }
  const int found = version.value(0).toInt();
  version.finish();
  if (found > kSchemaVersion) {
    Fail(File().string() + " was made by a newer DialSet (schema " + std::to_string(found) +
         "); nothing is written to it");
    return Found::Failed;
  }

  const SchemaFinding schema = FindSchema(db, found);
  switch (schema.kind) {
    case SchemaKind::Ours:
      if (found == kSchemaVersion) return Found::Ready;
      break;  // an older file of ours: upgraded below
    case SchemaKind::Foreign:
      for (int v = 1; v <= kSchemaVersion; ++v) {
        if (FindSchema(db, v).kind == SchemaKind::Ours) {
          why = "held DialSet's tables under schema version " + std::to_string(found);
          return Found::NotOurs;
        }
      }
      why = "held what DialSet does not make (" + schema.detail + ")";
      return Found::NotOurs;
    case SchemaKind::Unreadable:
      Fail("cannot read " + File().string() + ": " + schema.detail);
      return Found::Failed;
    case SchemaKind::Empty:
      break;
  }

  // A new file gets its tables, an older one the steps it lacks, and either
  // its schema version, in one transaction: a crash leaves it as it was.
  db.transaction();
  std::string reason = UpgradeSchema(db, found);
  if (reason.empty() && found > 0) {
    // Every event kept before was made on this PC.
    QSqlQuery mine(db);
    mine.prepare(QStringLiteral("UPDATE events SET pc = ? WHERE pc = ''"));
    mine.addBindValue(QString::fromStdString(PcName()));
    if (!mine.exec()) reason = Describe(mine.lastError());
  }
  if (reason.empty() && !db.commit()) reason = Describe(db.lastError());
  if (!reason.empty()) {
    db.rollback();
    // Another connection (the sync's thread opens the file as the window
    // starts, another DialSet may too) made or upgraded it in the meantime:
    // what it made is what this one meant to make.
    QSqlQuery again(db);
    if (again.exec(QStringLiteral("PRAGMA user_version")) && again.next() &&
        again.value(0).toInt() == kSchemaVersion) {
      again.finish();
      if (FindSchema(db, kSchemaVersion).kind == SchemaKind::Ours) return Found::Ready;
    }
    Fail((found == 0 ? "cannot make the tables of " : "cannot bring up to date ") +
         File().string() + ": " + reason);
    return Found::Failed;
  }
  return Found::Ready;
}

// Nothing is ever deleted: the file, whatever it is, is renamed beside the
// new one (a link is renamed, not followed).
bool HistoryStore::MoveAside(const std::string& why) {
  Close();
  const std::string stamp =
      QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
  std::filesystem::path aside = folder_ / (std::string(kFileName) + ".damaged-" + stamp);
  std::error_code error;
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, error)); ++n)
    aside = folder_ / (std::string(kFileName) + ".damaged-" + stamp + "-" + std::to_string(n));
  std::filesystem::rename(File(), aside, error);
  if (error) {
    Fail("the history file " + File().string() + " " + why +
         " and could not be moved aside: " + error.message());
    return false;
  }
  // Its journal belongs to it, not to the new file.
  const std::filesystem::path journal = File().string() + "-journal";
  if (std::filesystem::exists(std::filesystem::symlink_status(journal, error)))
    std::filesystem::rename(journal, aside.string() + "-journal", error);

  const std::string before = Problem();
  movedAside_ = "the history file " + why + ": it was moved aside to " + aside.string() +
                " and a new one started";
  std::fprintf(stderr, "dialset: history: %s\n", ConsoleText(movedAside_).c_str());
  Changed(before);
  return true;
}

HistoryStore::WriteResult HistoryStore::Write(const DeviceEvent& event, const StoredEvent& stored,
                                              AddedEvent* added) {
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  const QueryBudget budget(deadline_, kWriteBudget);
  QSqlQuery wait(db);
  wait.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kWriteWaitMs));
  QSqlError error;
  bool written = db.transaction();
  if (!written) error = db.lastError();
  // An event kept already (a journal added twice) is kept once.
  bool fresh = false;
  if (written)
    written =
        EventWriter(db).Insert(PendingRowOf(event, stored), EventSource::Here, fresh, error, added);
  if (written && !(written = db.commit())) error = db.lastError();
  if (!written) db.rollback();
  wait.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kOtherWaitMs));
  if (written) return WriteResult::Written;
  if (IsBusy(error)) return WriteResult::Busy;
  Fail("cannot write to " + File().string() + ": " +
       (IsInterruption(error) ? "the write took too long and was stopped" : Describe(error)));
  return IsDamage(error) ? WriteResult::Damaged : WriteResult::Failed;
}

void HistoryStore::Record(const DeviceEvent& event) {
  lastRecordedUuid_.clear();
  StoredEvent stored = Stamped(event);
  stored.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  stored.pc = PcName();
  stored.technician = ReadTechnicianName(folder_);
  // What a view is told when the event waits in the journal: no number yet.
  const AddedEvent waiting{
      0,           stored.uuid,  event.command, event.planUuid, event.planRow, stored.facility,
      stored.room, stored.serial};
  AddedEvent added = waiting;
  WriteResult result = WriteResult::Failed;
  // Events that waited for the file while it was held go first.
  if (open_) AddPendingEvents();
  if (Open()) {
    result = Write(event, stored, &added);
    // A file that went bad since it was opened is moved aside like one
    // found bad at the start, and the event written to the new one.
    if (result == WriteResult::Damaged && StartAfresh()) result = Write(event, stored, &added);
  }
  if (result == WriteResult::Written) {
    lastRecordedUuid_ = stored.uuid;
    RememberWritten(event, stored);
    Succeed();
    TellKept(event, added);
    return;
  }
  // The file is held by another connection for now: the event waits in the
  // journal, added by the next opening of the file (the sync's, after this
  // command) or this store's next write. Nothing has gone wrong.
  if (result == WriteResult::Busy && !AppendPendingEvent(folder_, PendingRowOf(event, stored))) {
    lastRecordedUuid_ = stored.uuid;
    pendingTaken_ = false;
    TellKept(event, waiting);
    return;
  }
  if (result == WriteResult::Busy)
    Fail("cannot write to " + File().string() + ": another program holds it");
  // Kept beside the file until a later opening can add it.
  if (const auto why = AppendPendingEvent(folder_, PendingRowOf(event, stored))) {
    Fail(failure_ + "; the event could not be kept aside either: " + *why);
    TellKept(event, {});
    return;
  }
  lastRecordedUuid_ = stored.uuid;
  const std::string before = Problem();
  failure_ += "; the event waits in " + (folder_ / kPendingEventsFileName).string() +
              " and is added to the history when it can be written again";
  Changed(before);
  TellKept(event, waiting);
}

void HistoryStore::TellKept(const DeviceEvent& event, AddedEvent added) {
  // An event not kept still ends its command: its followers hear it, with
  // no UUID.
  added.command = event.command;
  added.planUuid = event.planUuid;
  added.planRow = event.planRow;
  changes_.Publish({HistoryChange::Source::KeptHere, {std::move(added)}});
}

bool HistoryStore::StartAfresh() {
  const auto written = std::exchange(writtenThisRun_, {});
  if (!MoveAside("was damaged") || !Open()) return false;
  for (const auto& [event, stored] : written)
    if (Write(event, stored) == WriteResult::Written) RememberWritten(event, stored);
  return true;
}

void HistoryStore::RememberWritten(const DeviceEvent& event, const StoredEvent& stored) {
  constexpr size_t kRemembered = 64;
  if (writtenThisRun_.size() == kRemembered) writtenThisRun_.erase(writtenThisRun_.begin());
  writtenThisRun_.emplace_back(event, stored);
}

void HistoryStore::AddPendingEvents() {
  if (pendingTaken_) return;
  pendingTaken_ = true;
  std::error_code error;
  bool any = std::filesystem::exists(
      std::filesystem::symlink_status(folder_ / kPendingEventsFileName, error));
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error))
    any = any ||
          entry.path().filename().string().starts_with(std::string(kPendingEventsFileName) + ".");
  if (!any) return;
  const PendingEvents pending = TakePendingEvents(folder_);
  for (const std::string& why : pending.refused)
    std::fprintf(stderr, "dialset: history: an event kept aside was refused: %s\n",
                 ConsoleText(why).c_str());
  for (const EventRow& row : pending.rows) {
    DeviceEvent event;
    StoredEvent stored;
    EventOfPendingRow(row, event, stored);
    if (Write(event, stored) != WriteResult::Written) {
      GiveBackPendingEvents(folder_, pending);
      pendingTaken_ = false;  // tried again at the next write
      return;
    }
  }
  ForgetPendingEvents(pending);
}

HistoryStore::Counting HistoryStore::CountSomeUnits(std::chrono::steady_clock::time_point until) {
  if (!Open()) return Counting::Unfinished;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  // Each slice is a transaction of its own, each statement under the budget.
  const QueryBudget step(deadline_, std::max(std::chrono::milliseconds(1),
                                             std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 until - std::chrono::steady_clock::now())));
  bool complete = false;
  QSqlError error;
  if (BuildUnitSummary(db, until, complete, error))
    return complete ? Counting::Done : Counting::Unfinished;
  if (!IsDamage(error)) return Counting::Unfinished;
  StartAfresh();
  return Counting::Damaged;
}

bool HistoryStore::CountUnits(std::chrono::milliseconds budget) {
  return CountSomeUnits(std::chrono::steady_clock::now() + budget) == Counting::Done;
}

std::string HistoryStore::CheckAhead(const std::filesystem::path& folder) {
  HistoryStore ahead(folder);
  std::error_code error;
  // A history not made yet is made on first use, not here.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(ahead.File(), error))) {
    // An earlier release's events counted in their units at once, off the
    // window's thread, so that Units... and the filters soon read the units.
    ahead.CountUnits(kCountAhead);
    ahead.CheckSomeMore(kCheckStep);
  }
  return ahead.Problem();
}

HistoryStore::CheckProgress HistoryStore::CheckSomeMore(std::chrono::milliseconds budget) {
  CheckProgress progress;
  if (!Open()) return progress;
  const auto until = std::chrono::steady_clock::now() + budget;
  const auto left = [&until] {
    return std::max(std::chrono::milliseconds(1),
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        until - std::chrono::steady_clock::now()));
  };
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  QSqlError error;
  // An earlier release's events counted in their units first, in half the
  // step at most.
  switch (CountSomeUnits(std::chrono::steady_clock::now() + budget / 2)) {
    case Counting::Done:
      progress.unitsCounted = true;
      break;
    case Counting::Damaged:
      progress.damaged = true;
      return progress;
    case Counting::Unfinished:
      break;
  }
  long long next = 0;
  {
    const QueryBudget step(deadline_, left());
    QSqlQuery at(db);
    if (at.exec(QStringLiteral("SELECT next_event_id FROM file_check WHERE id = 1")) && at.next())
      next = at.value(0).toLongLong();
    error = at.lastError();
  }
  // The small tables whole, at the start of each pass.
  if (!error.isValid() && next == 0) {
    for (const QString& table : SmallTablesChecked()) {
      const QueryBudget step(deadline_, left());
      QSqlQuery check(db);
      if (!check.exec(QStringLiteral("PRAGMA quick_check(%1)").arg(table))) {
        error = check.lastError();
        break;
      }
      if (check.next() && check.value(0).toString() != QStringLiteral("ok")) {
        error = QSqlError(QStringLiteral("quick_check: ") + check.value(0).toString(), {},
                          QSqlError::StatementError, QStringLiteral("11"));
        break;
      }
    }
  }
  // The events and their records, a slice at a time: each slice is a
  // statement of its own, so a write in between never waits long.
  constexpr int kSlice = 1000;
  // Every step reads at least one slice, however short its budget, so that
  // steps always get through the file.
  constexpr std::chrono::milliseconds kSliceAtLeast{250};
  for (bool first = true; !error.isValid() && (first || std::chrono::steady_clock::now() < until);
       first = false) {
    const QueryBudget step(deadline_, std::max(left(), kSliceAtLeast));
    // SQLite reads every value of the slice itself (length() needs the
    // whole value, overflow pages too); one row comes back.
    QSqlQuery events(db);
    events.prepare(QStringLiteral("SELECT count(*), max(id), sum(%1) FROM (SELECT * FROM events"
                                  " WHERE id > ? ORDER BY id LIMIT %2)")
                       .arg(EveryValuesLength())
                       .arg(kSlice));
    events.addBindValue(next);
    if (!events.exec() || !events.next()) {
      error = events.lastError();
      break;
    }
    const int count = events.value(0).toInt();
    const long long last = events.value(1).toLongLong();
    events.finish();
    if (count == 0) {
      progress.whole = true;
      next = 0;
      break;
    }
    if (!ReadThroughRecords(db, next, last, error)) break;
    next = last;
  }
  progress.checkedUpTo = next;
  if (error.isValid() && IsDamage(error)) {
    progress.damaged = true;
    StartAfresh();
    return progress;
  }
  // Where the next step takes up; an interrupted slice is read again.
  const QueryBudget keep(deadline_, kWriteBudget);
  QSqlQuery save(db);
  save.prepare(QStringLiteral(
      "INSERT OR REPLACE INTO file_check (id, next_event_id, last_whole_utc) VALUES (1, ?,"
      " coalesce(CASE WHEN ? THEN ? END, (SELECT last_whole_utc FROM file_check WHERE id = 1),"
      " ''))"));
  save.addBindValue(next);
  save.addBindValue(progress.whole ? 1 : 0);
  save.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
  save.exec();
  return progress;
}

std::string HistoryStore::ReadFailure(const QSqlError& error) const {
  return "cannot read " + File().string() + ": " +
         (IsInterruption(error)
              ? "reading took longer than " + std::to_string(readBudget_.count() / 1000) +
                    " seconds and was stopped"
              : Describe(error));
}

std::vector<StoredEvent> HistoryStore::Events(const EventFilter& filter) {
  std::vector<StoredEvent> events;
  lastReadWhole_ = false;
  if (!Open()) return events;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  // Every event with its records takes its time in a history of years: the
  // reading is given kReadBudget for every kEventsPerReadBudget events, so
  // it stays bounded by the file's size, and a hostile file still cannot
  // hold the window for longer than its size allows.
  std::chrono::milliseconds allowed = kReadBudget;
  {
    const QueryBudget counting(deadline_, kReadBudget);
    QSqlQuery count(db);
    if (count.exec(QStringLiteral("SELECT count(*) FROM events")) && count.next())
      allowed *= 1 + count.value(0).toLongLong() / kEventsPerReadBudget;
  }
  const QueryBudget budget(deadline_, allowed);
  readBudget_ = allowed;
  QSqlQuery query(db);
  if (const QSqlError error = SelectEvents(db, query, filter, std::nullopt, 0); error.isValid()) {
    Fail(ReadFailure(error));
    return events;
  }
  std::unordered_map<long long, size_t> at;
  const EventRowReader reader(query);
  while (query.next()) {
    events.push_back(StoredEventOf(reader.Read(query)));
    at.emplace(events.back().id, events.size() - 1);
  }
  if (query.lastError().isValid()) {
    Fail(ReadFailure(query.lastError()));
    return events;
  }
  query.finish();

  // Every record in one pass, rather than one query an event: a whole
  // history is read in one walk of each table.
  QSqlError error;
  const bool read = ReadAllEventRecords(
      db,
      [&](long long id, std::vector<std::string>&& sent, std::vector<std::string>&& received) {
        const auto found = at.find(id);
        if (found == at.end()) return;
        DeviceEvent& event = events[found->second].event;
        event.sent = std::move(sent);
        event.received = std::move(received);
      },
      error);
  if (!read) {
    Fail(ReadFailure(error));
    return events;
  }
  lastReadWhole_ = true;
  return events;
}

EventPage HistoryStore::EventsPage(const EventFilter& filter, const std::optional<PagePlace>& after,
                                   int size) {
  EventPage page;
  lastReadWhole_ = false;
  if (size <= 0 || !Open()) return page;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  const QueryBudget budget(deadline_, kReadBudget);
  readBudget_ = kReadBudget;
  QSqlQuery query(db);
  // One more than asked tells whether there are more.
  if (const QSqlError error = SelectEvents(db, query, filter, after, size + 1); error.isValid()) {
    Fail(ReadFailure(error));
    return page;
  }
  const EventRowReader reader(query);
  while (query.next()) {
    if (static_cast<int>(page.events.size()) == size) {
      page.more = true;
      break;
    }
    page.events.push_back(StoredEventOf(reader.Read(query)));
  }
  if (query.lastError().isValid()) {
    Fail(ReadFailure(query.lastError()));
    return page;
  }
  if (page.more) page.next = PagePlace{page.events.back().timeUtc, page.events.back().id};
  lastReadWhole_ = true;
  return page;
}

std::vector<StoredEvent> HistoryStore::EventsAmong(const EventFilter& filter,
                                                   const std::vector<long long>& ids) {
  std::vector<StoredEvent> events;
  lastReadWhole_ = false;
  if (ids.empty()) {
    lastReadWhole_ = true;
    return events;
  }
  if (!Open()) return events;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  const QueryBudget budget(deadline_, kReadBudget);
  readBudget_ = kReadBudget;
  // A statement a slice, so that a sync of thousands of events makes no
  // statement of thousands of numbers.
  constexpr size_t kSlice = 500;
  for (size_t from = 0; from < ids.size(); from += kSlice) {
    const std::vector<long long> slice(
        ids.begin() + static_cast<std::ptrdiff_t>(from),
        ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), from + kSlice)));
    QSqlQuery query(db);
    if (const QSqlError error = SelectEvents(db, query, filter, std::nullopt, 0, &slice);
        error.isValid()) {
      Fail(ReadFailure(error));
      return events;
    }
    const EventRowReader reader(query);
    while (query.next()) events.push_back(StoredEventOf(reader.Read(query)));
    if (query.lastError().isValid()) {
      Fail(ReadFailure(query.lastError()));
      return events;
    }
  }
  std::sort(events.begin(), events.end(), [](const StoredEvent& a, const StoredEvent& b) {
    return std::tie(a.timeUtc, a.id) > std::tie(b.timeUtc, b.id);
  });
  lastReadWhole_ = true;
  return events;
}

bool HistoryStore::LoadRecords(StoredEvent& stored) {
  if (!Open()) return false;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  const QueryBudget budget(deadline_, kReadBudget);
  readBudget_ = kReadBudget;
  std::vector<std::string> sent, received;
  QSqlError error;
  if (!ReadEventRecords(db, stored.id, sent, received, error)) {
    Fail(ReadFailure(error));
    return false;
  }
  stored.event.sent = std::move(sent);
  stored.event.received = std::move(received);
  return true;
}

bool HistoryStore::InTransaction(
    const std::string& what, std::chrono::milliseconds budget,
    const std::function<bool(QSqlDatabase& db, std::string& error)>& work) {
  return RunInTransaction(what, budget, work, true);
}

bool HistoryStore::InReading(
    const std::string& what, std::chrono::milliseconds budget,
    const std::function<bool(QSqlDatabase& db, std::string& error)>& work) {
  return RunInTransaction(what, budget, work, false);
}

bool HistoryStore::RunInTransaction(
    const std::string& what, std::chrono::milliseconds budget,
    const std::function<bool(QSqlDatabase& db, std::string& error)>& work, bool commit) {
  if (!Open()) return false;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  const QueryBudget guard(deadline_, budget);
  std::string error;
  bool done = db.transaction();
  if (!done) error = Describe(db.lastError());
  if (done) {
    try {
      done = work(db, error);
    } catch (const std::exception& e) {
      done = false;
      error = e.what();
    }
  }
  if (!commit) {
    db.rollback();
    if (!done) Fail("cannot " + what + " in " + File().string() + ": " + error);
    return done;
  }
  if (done && !(done = db.commit())) error = Describe(db.lastError());
  if (!done) {
    db.rollback();
    Fail("cannot " + what + " in " + File().string() + ": " + error);
    return false;
  }
  Succeed();
  return true;
}

std::string HistoryStore::Problem() const {
  if (failure_.empty()) return movedAside_;
  if (movedAside_.empty()) return failure_;
  return failure_ + "\n" + movedAside_;
}

void HistoryStore::SetProblemHandler(std::function<void(const std::string&)> handler) {
  onProblem_ = std::move(handler);
}

void HistoryStore::Changed(const std::string& before) {
  const std::string now = Problem();
  if (now != before && onProblem_) onProblem_(now);
}

void HistoryStore::Fail(const std::string& why) {
  const std::string before = Problem();
  failure_ = why;
  std::fprintf(stderr, "dialset: history: %s\n", ConsoleText(why).c_str());
  Changed(before);
}

void HistoryStore::Succeed() {
  const std::string before = Problem();
  failure_.clear();
  Changed(before);
}

}  // namespace dialset
