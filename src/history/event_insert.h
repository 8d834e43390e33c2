#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "history/history_sync_rows.h"

namespace dialset {

// Where a kept event comes from: made on this PC (not on the team's server
// yet), or taken from the team's server (its login and arrival kept).
enum class EventSource { Here, Team };

// Keeps events: each one's row, its records and its unit's count, in the
// caller's transaction. The unit (facility, room, serial number) is what
// the records say, never what the row says. An event the file holds
// already (the same UUID) is left as it is: `fresh` is then false. The
// statements are prepared once for all the events a writer keeps.
class EventWriter {
 public:
  explicit EventWriter(QSqlDatabase& db);
  bool Insert(const SyncRow& row, EventSource source, bool& fresh, QSqlError& error);

 private:
  QSqlQuery event_;
  QSqlQuery records_;
  QSqlQuery unit_;
};

}  // namespace dialset
