#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <chrono>
#include <string>

namespace dialset {

// How long the statements on one connection may run. A statement still
// running at the deadline is stopped (SQLite answers SQLITE_INTERRUPT), so a
// file that asks for endless work cannot freeze the window or the export.
struct QueryDeadline {
  std::chrono::steady_clock::time_point at = std::chrono::steady_clock::time_point::max();
  bool passed = false;  // a statement was stopped since the budget began
};

// Opens a budget on the deadline for as long as it lives; none after.
class QueryBudget {
 public:
  QueryBudget(QueryDeadline& deadline, std::chrono::milliseconds budget);
  ~QueryBudget();
  QueryBudget(const QueryBudget&) = delete;
  QueryBudget& operator=(const QueryBudget&) = delete;

 private:
  QueryDeadline& deadline_;
};

// Makes an open SQLite connection trust nothing its file says: no views, no
// triggers, no functions with side effects called from the schema
// (trusted_schema off), the schema itself not writable by statements
// (defensive), page sizes checked as they are read; and every statement
// watched by `deadline`, which must outlive the connection. Empty when done,
// else why not (the driver is not SQLite, or a setting was refused).
std::string GuardConnection(const QSqlDatabase& db, QueryDeadline& deadline);

// SQLite stopped the statement: its deadline passed.
bool IsInterruption(const QSqlError& error);

}  // namespace dialset
