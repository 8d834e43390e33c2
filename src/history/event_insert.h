#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <string>
#include <vector>

#include "history/event_row.h"
#include "history/history_changes.h"

namespace dialset {

// Keeps events: each one's row, its records and its unit's count, in the
// caller's transaction. The unit (facility, room, serial number) is what
// the records say, never what the row says. An event the file holds
// already (the same UUID) is left as it is: `fresh` is then false. The
// statements are prepared once for all the events a writer keeps.
class EventWriter {
 public:
  explicit EventWriter(QSqlDatabase& db);
  // `added`, when given, is what a view needs of a fresh event.
  bool Insert(const EventRow& row, EventSource source, bool& fresh, QSqlError& error,
              AddedEvent* added = nullptr);

 private:
  // Binds `value` to the written column called `name`, in place of the row's.
  void Bind(const char* name, const QVariant& value);

  std::vector<const EventColumn*> written_;  // every column but `id`, as the INSERT names them
  QSqlQuery event_;
  QSqlQuery records_;
  QSqlQuery unit_;
};

// Keeps the other PCs' events (origin 'team', synced); an event whose UUID
// the file already has is left as it is. `kept` counts the new ones, and
// `added`, when given, gets them.
bool KeepTeamRows(QSqlDatabase& db, const std::vector<EventRow>& rows, int& kept,
                  std::string& error, std::vector<AddedEvent>* added = nullptr);

}  // namespace dialset
