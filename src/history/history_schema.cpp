#include "history_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace dialset {

namespace {

// The subsystems' tables, registered before main.
std::vector<SchemaContribution>& Contributions() {
  static std::vector<SchemaContribution> contributions;
  return contributions;
}
std::mutex& ContributionsLock() {
  static std::mutex lock;
  return lock;
}

struct SchemaObject {
  QString type;
  QString table;
  QString sql;  // null for the index SQLite makes for a primary key
  bool sqlNull = false;
  bool operator==(const SchemaObject&) const = default;
};
using Schema = std::map<QString, SchemaObject>;  // by name

std::optional<Schema> SchemaOf(const QSqlDatabase& db, QString& error) {
  QSqlQuery query(db);
  query.setForwardOnly(true);
  if (!query.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"))) {
    error = query.lastError().text();
    return std::nullopt;
  }
  Schema schema;
  while (query.next())
    schema[query.value(1).toString()] = {query.value(0).toString(), query.value(2).toString(),
                                         query.value(3).toString(), query.value(3).isNull()};
  if (query.lastError().isValid()) {
    error = query.lastError().text();
    return std::nullopt;
  }
  return schema;
}

// What the steps up to `version` make, read back from a database in memory:
// SQLite keeps each statement's text as it was given (an added column is
// written into its table's statement), so the file's must match it to the
// letter. A new file runs every step, so a new file and an upgraded one hold
// the same statements.
Schema MadeBy(int version) {
  const QString name = QStringLiteral("schema-") + QUuid::createUuid().toString();
  Schema made;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (db.open()) {
      QSqlQuery make(db);
      for (const SchemaStep& step : HistorySchemaSteps()) {
        if (step.version > version) break;
        for (const QString& statement : step.statements) make.exec(statement);
      }
      QString error;
      made = SchemaOf(db, error).value_or(Schema{});
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return made;
}

const Schema& Expected(int version) {
  static const std::vector<Schema> expected = [] {
    std::vector<Schema> made;
    for (int v = 0; v <= LatestSchemaVersion(); ++v) made.push_back(MadeBy(v));
    return made;
  }();
  static const Schema none;
  return version >= 0 && version < static_cast<int>(expected.size()) ? expected[version] : none;
}

// A name from the file, fit for a message, stderr and a tooltip: printable
// ASCII without markup, and short.
std::string Shown(const QString& text) {
  constexpr qsizetype kLongest = 40;
  std::string shown;
  for (const QChar c : text.left(kLongest)) {
    const char16_t u = c.unicode();
    shown += (u >= 0x20 && u < 0x7f && u != '<' && u != '>' && u != '&' && u != '"')
                 ? static_cast<char>(u)
                 : '?';
  }
  return text.size() > kLongest ? shown + "..." : shown;
}

std::string Named(const QString& type, const QString& name) {
  return Shown(type) + " \"" + Shown(name) + "\"";
}

// The events' own tables; the plan's and the sync's come from their owners.
const std::vector<SchemaStep>& EventSchemaSteps() {
  static const std::vector<SchemaStep> steps{
      {1,
       {
           QStringLiteral("CREATE TABLE events ("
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
                          " messages TEXT NOT NULL)"),
           QStringLiteral("CREATE TABLE records ("
                          " event_id INTEGER NOT NULL REFERENCES events(id),"
                          " direction TEXT NOT NULL CHECK (direction IN ('received', 'sent')),"
                          " number INTEGER NOT NULL CHECK (number BETWEEN 1 AND 24),"
                          " text TEXT NOT NULL,"
                          " PRIMARY KEY (event_id, direction, number))"),
           QStringLiteral("CREATE INDEX events_facility ON events(facility)"),
           QStringLiteral("CREATE INDEX events_room ON events(room)"),
           QStringLiteral("CREATE INDEX events_serial ON events(serial)"),
       }},
      // Events known beyond this PC: each has an id of its own that no other
      // PC gives, the PC and the technician that made it, the plan row it
      // stored when it did, and whether it was made here or taken from the
      // team's server (and, when made here, whether the server has it).
      // Events kept before this step were made here, by an unknown technician.
      {2,
       {
           QStringLiteral("ALTER TABLE events ADD COLUMN uuid TEXT NOT NULL DEFAULT ''"),
           QStringLiteral("ALTER TABLE events ADD COLUMN pc TEXT NOT NULL DEFAULT ''"),
           QStringLiteral("ALTER TABLE events ADD COLUMN technician TEXT NOT NULL DEFAULT ''"),
           QStringLiteral("ALTER TABLE events ADD COLUMN plan_uuid TEXT NOT NULL DEFAULT ''"),
           QStringLiteral("ALTER TABLE events ADD COLUMN plan_row INTEGER NOT NULL DEFAULT 0"),
           QStringLiteral("ALTER TABLE events ADD COLUMN origin TEXT NOT NULL DEFAULT 'here'"
                          " CHECK (origin IN ('here', 'team'))"),
           QStringLiteral("ALTER TABLE events ADD COLUMN synced INTEGER NOT NULL DEFAULT 0"
                          " CHECK (synced IN (0, 1))"),
           // A version 4 UUID for each event kept before, made by SQLite itself.
           QStringLiteral(
               "UPDATE events SET uuid = lower(hex(randomblob(4))) || '-' ||"
               " lower(hex(randomblob(2))) || '-4' || substr(lower(hex(randomblob(2))), 2)"
               " || '-' || substr('89ab', 1 + (abs(random()) % 4), 1) ||"
               " substr(lower(hex(randomblob(2))), 2) || '-' || lower(hex(randomblob(6)))"
               " WHERE uuid = ''"),
           QStringLiteral("CREATE UNIQUE INDEX events_uuid ON events(uuid)"),
           QStringLiteral("CREATE INDEX events_waiting ON events(synced) WHERE synced = 0"),
           QStringLiteral("CREATE INDEX events_plan ON events(plan_uuid, plan_row)"),
           // The newest events first without sorting them all (the event's
           // id, its rowid, ends every index and breaks ties of time), and a
           // unit's events in time order for the fleet's view.
           QStringLiteral("CREATE INDEX events_time ON events(time_utc)"),
           QStringLiteral("CREATE INDEX events_unit ON events(facility, room, serial, time_utc)"),
       }},
      // Who sent a team event is the server's word (its login), and when it
      // arrived there.
      {3,
       {
           QStringLiteral("ALTER TABLE events ADD COLUMN sent_by TEXT NOT NULL DEFAULT ''"),
           QStringLiteral("ALTER TABLE events ADD COLUMN arrived_utc TEXT NOT NULL DEFAULT ''"),
       }},
      // Where the reading-through of the file for damage stands: it runs in
      // bounded steps off every command's path, each taking up after the last.
      {4,
       {
           QStringLiteral("CREATE TABLE file_check ("
                          " id INTEGER PRIMARY KEY CHECK (id = 1),"
                          " next_event_id INTEGER NOT NULL,"
                          " last_whole_utc TEXT NOT NULL)"),
       }},
      // An event's records in one compressed value a direction, the
      // read-back kept once when it equals what was sent; and a row a unit,
      // kept as events are written, so that the fleet and the filters read
      // as many rows as there are units. The events an earlier release kept
      // are counted in steps after the upgrade (units_counted says how far);
      // their records stay where they are.
      {5,
       {
           QStringLiteral("CREATE TABLE event_records ("
                          " event_id INTEGER PRIMARY KEY REFERENCES events(id),"
                          " sent BLOB NOT NULL,"
                          " received BLOB NOT NULL,"
                          " received_as_sent INTEGER NOT NULL CHECK (received_as_sent IN (0, 1)))"),
           QStringLiteral("CREATE TABLE units ("
                          " facility TEXT NOT NULL,"
                          " room TEXT NOT NULL,"
                          " serial TEXT NOT NULL,"
                          " events INTEGER NOT NULL,"
                          " newest_time TEXT NOT NULL,"
                          " newest_event_id INTEGER NOT NULL,"
                          " verified_time TEXT NOT NULL,"
                          " verified_event_id INTEGER NOT NULL,"
                          " PRIMARY KEY (facility, room, serial))"),
           QStringLiteral("CREATE TABLE units_counted ("
                          " id INTEGER PRIMARY KEY CHECK (id = 1),"
                          " next_event_id INTEGER NOT NULL,"
                          " last_event_id INTEGER NOT NULL)"),
           QStringLiteral(
               "INSERT INTO units_counted SELECT 1, 1, coalesce(max(id), 0) FROM events"),
       }},
  };
  return steps;
}

}  // namespace

void ContributeSchema(SchemaContribution contribution) {
  const std::lock_guard lock(ContributionsLock());
  for (const SchemaContribution& known : Contributions())
    if (known.owner == contribution.owner) return;
  Contributions().push_back(std::move(contribution));
  std::sort(
      Contributions().begin(), Contributions().end(),
      [](const SchemaContribution& a, const SchemaContribution& b) { return a.owner < b.owner; });
}

std::vector<SchemaStep> HistorySchemaSteps() {
  std::vector<SchemaStep> steps = EventSchemaSteps();
  const std::lock_guard lock(ContributionsLock());
  for (const SchemaContribution& contribution : Contributions()) {
    for (const SchemaStep& step : contribution.steps) {
      auto at = std::find_if(steps.begin(), steps.end(),
                             [&step](const SchemaStep& s) { return s.version >= step.version; });
      if (at == steps.end() || at->version != step.version)
        at = steps.insert(at, {step.version, {}});
      at->statements.insert(at->statements.end(), step.statements.begin(), step.statements.end());
    }
  }
  return steps;
}

std::vector<QString> SmallTablesChecked() {
  std::vector<QString> tables;
  {
    const std::lock_guard lock(ContributionsLock());
    for (const SchemaContribution& contribution : Contributions())
      tables.insert(tables.end(), contribution.smallTables.begin(), contribution.smallTables.end());
  }
  tables.push_back(QStringLiteral("file_check"));
  return tables;
}

int LatestSchemaVersion() {
  return HistorySchemaSteps().back().version;
}

std::string UpgradeSchema(QSqlDatabase& db, int from) {
  QSqlQuery run(db);
  for (const SchemaStep& step : HistorySchemaSteps()) {
    if (step.version <= from) continue;
    for (const QString& statement : step.statements)
      if (!run.exec(statement)) return run.lastError().text().toStdString();
  }
  if (!run.exec(QStringLiteral("PRAGMA user_version = %1").arg(LatestSchemaVersion())))
    return run.lastError().text().toStdString();
  return {};
}

SchemaFinding FindSchema(const QSqlDatabase& db, int version) {
  QString error;
  const std::optional<Schema> found = SchemaOf(db, error);
  if (!found) return {SchemaKind::Unreadable, error.toStdString()};
  if (found->empty()) return {SchemaKind::Empty, {}};
  const Schema& expected = Expected(version);
  if (expected.empty() && version > 0)
    return {SchemaKind::Unreadable, "cannot make the schema to compare with"};
  for (const auto& [name, object] : *found) {
    const auto ours = expected.find(name);
    if (ours == expected.end()) return {SchemaKind::Foreign, Named(object.type, name)};
    if (!(ours->second == object))
      return {SchemaKind::Foreign, Named(object.type, name) + " not as DialSet makes it"};
  }
  for (const auto& [name, object] : expected)
    if (!found->count(name)) return {SchemaKind::Foreign, Named(object.type, name) + " missing"};
  return {SchemaKind::Ours, {}};
}

}  // namespace dialset
