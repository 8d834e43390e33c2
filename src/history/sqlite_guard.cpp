/*
 * Limits what an open SQLite connection may do and how long its statements run. GuardConnection
 * applies the settings and registers PastDeadline, which SQLite then calls while statements run,
 * with the connection's QueryDeadline. A QueryBudget sets that deadline for its own lifetime, and
 * IsInterruption tells a stopped statement from other errors.
 */
#include "sqlite_guard.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>
#include <cstring>

namespace dialset {

namespace {

// How many virtual machine steps run between two looks at the clock: a few
// microseconds of work, so a deadline is kept to within a millisecond.
constexpr int kStepsBetweenChecks = 1000;

int PastDeadline(void* context) {
  auto* deadline = static_cast<QueryDeadline*>(context);
  if (std::chrono::steady_clock::now() < deadline->at) return 0;
  deadline->passed = true;
  return 1;  // non-zero stops the statement
}

// The variant holds a pointer, so constData points to that pointer. The type name is compared
// first because another driver's handle must not be cast to this type.
sqlite3* HandleOf(const QSqlDatabase& db) {
  if (!db.driver()) return nullptr;
  const QVariant handle = db.driver()->handle();
  if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

}  // namespace

QueryBudget::QueryBudget(QueryDeadline& deadline, std::chrono::milliseconds budget)
    : deadline_(deadline) {
  deadline_.at = std::chrono::steady_clock::now() + budget;
  deadline_.passed = false;
}

// The flag passed is left as it is, so it can still be read after the budget ends.
QueryBudget::~QueryBudget() {
  deadline_.at = std::chrono::steady_clock::time_point::max();
}

std::string GuardConnection(const QSqlDatabase& db, QueryDeadline& deadline) {
  sqlite3* handle = HandleOf(db);
  if (!handle) return "the database driver is not SQLite";
  struct Setting {
    int option;
    int value;
    const char* what;
  };
  const Setting settings[] = {
      {SQLITE_DBCONFIG_ENABLE_VIEW, 0, "views off"},
      {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, "triggers off"},
      {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, "trusted_schema off"},
      {SQLITE_DBCONFIG_DEFENSIVE, 1, "defensive on"},
  };
  for (const Setting& s : settings) {
    // SQLite writes the value in force into now, so a setting that was accepted but did not take
    // is also caught.
    int now = -1;
    if (sqlite3_db_config(handle, s.option, s.value, &now) != SQLITE_OK || now != s.value)
      return std::string("SQLite refused the setting ") + s.what;
  }
  QSqlQuery pragma(db);
  for (const char* statement : {"PRAGMA trusted_schema = OFF", "PRAGMA cell_size_check = ON"})
    if (!pragma.exec(QString::fromLatin1(statement)))
      return std::string(statement) + ": " + pragma.lastError().text().toStdString();
  sqlite3_progress_handler(handle, kStepsBetweenChecks, &PastDeadline, &deadline);
  return {};
}

bool IsInterruption(const QSqlError& error) {
  // Extended codes keep the primary code in the low byte: 266 & 0xff is 10, an I/O error, not an
  // interruption (9).
  return (error.nativeErrorCode().toInt() & 0xff) == SQLITE_INTERRUPT;
}

}  // namespace dialset
