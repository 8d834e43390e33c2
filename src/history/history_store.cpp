#include "history_store.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUuid>
#include <QVariant>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <optional>
#include <system_error>

#include "history/event_configuration.h"
#include "history/event_words.h"
#include "history/unit_text.h"

namespace dialset {

namespace {

std::string FromQ(const QVariant& value) {
  return UnitBytes(value.toString());
}

const char* const kSchema[] = {
    "CREATE TABLE events ("
    " id INTEGER PRIMARY KEY,"
    " time_utc TEXT NOT NULL,"
    " time_local TEXT NOT NULL,"
    " command TEXT NOT NULL,"
    " port INTEGER NOT NULL,"
    " port_target TEXT NOT NULL,"
    " unit_version TEXT NOT NULL,"
    " facility TEXT NOT NULL,"
    " room TEXT NOT NULL,"
    " serial TEXT NOT NULL,"
    " sent_count INTEGER NOT NULL,"
    " outcome TEXT NOT NULL,"
    " outcome_text TEXT NOT NULL,"
    " messages TEXT NOT NULL)",
    "CREATE TABLE records ("
    " event_id INTEGER NOT NULL REFERENCES events(id),"
    " direction TEXT NOT NULL CHECK (direction IN ('received', 'sent')),"
    " number INTEGER NOT NULL CHECK (number BETWEEN 1 AND 24),"
    " text TEXT NOT NULL,"
    " PRIMARY KEY (event_id, direction, number))",
    "CREATE INDEX events_facility ON events(facility)",
    "CREATE INDEX events_room ON events(room)",
    "CREATE INDEX events_serial ON events(serial)",
};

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
  // Every handle on the connection is gone before Close() removes it.
  std::optional<std::string> cannotOpen;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(QString::fromStdString(File().string()));
    if (!db.open()) cannotOpen = Describe(db.lastError());
  }
  if (cannotOpen) {
    Close();
    Fail("cannot open " + File().string() + ": " + *cannotOpen);
    return false;
  }
  open_ = true;
  if (Prepare()) return true;
  Close();
  return false;
}

// Checks the file and makes its tables when it is new. A damaged file is
// moved aside and a new one made in its place.
bool HistoryStore::Prepare() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    QSqlError error;
    {
      // Closed before a damaged file is moved aside, so no handle is left on it.
      QSqlQuery check(QSqlDatabase::database(connection_, false));
      if (!check.exec(QStringLiteral("PRAGMA quick_check"))) {
        error = check.lastError();
      } else if (check.next() && check.value(0).toString() != QStringLiteral("ok")) {
        error = QSqlError(QStringLiteral("quick_check: ") + check.value(0).toString(), {},
                          QSqlError::StatementError, QStringLiteral("11"));
      }
    }
    if (error.isValid()) {
      if (!IsDamage(error)) {
        Fail("cannot read " + File().string() + ": " + Describe(error));
        return false;
      }
      if (attempt > 0 || !MoveDamagedAside()) return false;
      continue;
    }

    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
      Fail("cannot read " + File().string() + ": " + Describe(version.lastError()));
      return false;
    }
    const int found = version.value(0).toInt();
    version.finish();
    if (found == kSchemaVersion) return true;
    if (found > kSchemaVersion) {
      Fail(File().string() + " was made by a newer DialSet (schema " + std::to_string(found) +
           "); nothing is written to it");
      return false;
    }
    // A new file: its tables and its schema version in one transaction.
    db.transaction();
    QSqlQuery make(db);
    for (const char* statement : kSchema) {
      if (!make.exec(QString::fromLatin1(statement))) {
        const std::string why = Describe(make.lastError());
        db.rollback();
        Fail("cannot make the tables of " + File().string() + ": " + why);
        return false;
      }
    }
    if (!make.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)) ||
        !db.commit()) {
      const std::string why =
          Describe(make.lastError().isValid() ? make.lastError() : db.lastError());
      db.rollback();
      Fail("cannot make the tables of " + File().string() + ": " + why);
      return false;
    }
    return true;
  }
  return false;
}

bool HistoryStore::MoveDamagedAside() {
  Close();
  const std::string stamp =
      QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
  std::filesystem::path aside = folder_ / (std::string(kFileName) + ".damaged-" + stamp);
  for (int n = 2; std::filesystem::exists(aside); ++n)
    aside = folder_ / (std::string(kFileName) + ".damaged-" + stamp + "-" + std::to_string(n));
  std::error_code error;
  std::filesystem::rename(File(), aside, error);
  if (error) {
    Fail("the history file " + File().string() +
         " is damaged and could not be moved aside: " + error.message());
    return false;
  }
  // Its journal belongs to it, not to the new file.
  const std::filesystem::path journal = File().string() + "-journal";
  if (std::filesystem::exists(journal, error))
    std::filesystem::rename(journal, aside.string() + "-journal", error);

  const std::string before = Problem();
  movedAside_ = "the history file was damaged: it was moved aside to " + aside.string() +
                " and a new one started";
  std::fprintf(stderr, "dialset: history: %s\n", movedAside_.c_str());
  Changed(before);

  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  db.setDatabaseName(QString::fromStdString(File().string()));
  if (!db.open()) {
    Fail("cannot open " + File().string() + ": " + Describe(db.lastError()));
    return false;
  }
  open_ = true;
  return true;
}

HistoryStore::WriteResult HistoryStore::Write(const DeviceEvent& event) {
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  const StoredEvent stored = Stamped(event);
  QSqlError error;
  bool written = db.transaction();
  if (!written) error = db.lastError();

  QSqlQuery insert(db);
  insert.prepare(QStringLiteral(
      "INSERT INTO events (time_utc, time_local, command, port, port_target, unit_version,"
      " facility, room, serial, sent_count, outcome, outcome_text, messages)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  const QVariant values[] = {UnitText(stored.timeUtc),
                             UnitText(stored.timeLocal),
                             QString::fromStdString(CommandWord(event.command)),
                             event.port,
                             QString::fromStdString(event.portTarget),
                             UnitText(event.unitVersion),
                             UnitText(stored.facility),
                             UnitText(stored.room),
                             UnitText(stored.serial),
                             event.sentCount,
                             QString::fromStdString(OutcomeWord(event.outcome)),
                             UnitText(event.outcomeText),
                             UnitText(Join(event.messages))};
  for (int i = 0; i < static_cast<int>(std::size(values)); ++i) insert.bindValue(i, values[i]);
  if (written && !(written = insert.exec())) error = insert.lastError();
  const QVariant id = insert.lastInsertId();
  insert.finish();

  QSqlQuery record(db);
  record.prepare(QStringLiteral(
      "INSERT INTO records (event_id, direction, number, text) VALUES (?, ?, ?, ?)"));
  const auto writeRecords = [&](const std::vector<std::string>& records, const char* direction) {
    for (size_t n = 0; written && n < records.size(); ++n) {
      record.bindValue(0, id);
      record.bindValue(1, QString::fromLatin1(direction));
      record.bindValue(2, static_cast<int>(n + 1));
      record.bindValue(3, UnitText(records[n]));
      if (!(written = record.exec())) error = record.lastError();
    }
  };
  writeRecords(event.received, "received");
  writeRecords(event.sent, "sent");
  record.finish();

  if (written && !(written = db.commit())) error = db.lastError();
  if (written) return WriteResult::Written;
  db.rollback();
  Fail("cannot write to " + File().string() + ": " + Describe(error));
  return IsDamage(error) ? WriteResult::Damaged : WriteResult::Failed;
}

void HistoryStore::Record(const DeviceEvent& event) {
  if (!Open()) return;
  WriteResult result = Write(event);
  if (result == WriteResult::Damaged) {
    // A file that went bad since it was opened is moved aside like one found
    // bad at the start, and the event written to the new one.
    Close();
    if (Open()) result = Write(event);
  }
  if (result == WriteResult::Written) Succeed();
}

std::vector<StoredEvent> HistoryStore::Events(const EventFilter& filter) {
  std::vector<StoredEvent> events;
  if (!Open()) return events;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  QSqlQuery query(db);
  query.prepare(QStringLiteral(
      "SELECT id, time_utc, time_local, command, port, port_target, unit_version, facility,"
      " room, serial, sent_count, outcome, outcome_text, messages FROM events"
      " WHERE instr(lower(facility), lower(?)) > 0 AND instr(lower(room), lower(?)) > 0"
      " AND instr(lower(serial), lower(?)) > 0 ORDER BY id DESC"));
  // instr() finds an empty text at 1, so an empty filter matches everything.
  query.bindValue(0, UnitText(filter.facility));
  query.bindValue(1, UnitText(filter.room));
  query.bindValue(2, UnitText(filter.serial));
  if (!query.exec()) {
    Fail("cannot read " + File().string() + ": " + Describe(query.lastError()));
    return events;
  }
  while (query.next()) {
    StoredEvent e;
    e.id = query.value(0).toLongLong();
    e.timeUtc = FromQ(query.value(1));
    e.timeLocal = FromQ(query.value(2));
    e.event.command =
        FromQ(query.value(3)) == "STORE" ? DeviceCommandKind::Store : DeviceCommandKind::Read;
    e.event.port = query.value(4).toInt();
    e.event.portTarget = query.value(5).toString().toStdString();
    e.event.unitVersion = FromQ(query.value(6));
    e.facility = FromQ(query.value(7));
    e.room = FromQ(query.value(8));
    e.serial = FromQ(query.value(9));
    e.event.sentCount = query.value(10).toInt();
    e.event.outcome = OutcomeFromWord(FromQ(query.value(11)));
    e.event.outcomeText = FromQ(query.value(12));
    e.event.messages = Split(FromQ(query.value(13)));
    events.push_back(std::move(e));
  }
  query.finish();

  QSqlQuery records(db);
  records.prepare(QStringLiteral(
      "SELECT direction, text FROM records WHERE event_id = ? ORDER BY direction, number"));
  for (StoredEvent& e : events) {
    records.bindValue(0, e.id);
    if (!records.exec()) continue;
    while (records.next())
      (FromQ(records.value(0)) == "sent" ? e.event.sent : e.event.received)
          .push_back(FromQ(records.value(1)));
  }
  return events;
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
  std::fprintf(stderr, "dialset: history: %s\n", why.c_str());
  Changed(before);
}

void HistoryStore::Succeed() {
  const std::string before = Problem();
  failure_.clear();
  Changed(before);
}

}  // namespace dialset
