#pragma once
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <string>
#include <variant>
#include <vector>

namespace dialset {

// Where a kept event comes from: made on this PC (not on the team's server
// yet), or taken from the team's server (its login and arrival kept).
enum class EventSource { Here, Team };

// One event as the history file, its journal and the team's server hold it.
// `Text` members are UTF-8; the unit's members (unitVersion, facility, room,
// serial, outcomeText, messages and the records) are the unit's bytes, kept
// exactly.
struct EventRow {
  long long localId = 0;  // this file's number for it (not sent)
  std::string uuid;
  std::string pc;
  std::string technician;
  std::string timeUtc;
  std::string timeLocal;
  std::string command;  // "READ" or "STORE"
  int port = 0;
  std::string portTarget;
  std::string unitVersion;
  std::string facility;
  std::string room;
  std::string serial;
  int sentCount = 0;
  std::string outcome;  // the history's word, e.g. "verified"
  std::string outcomeText;
  std::string messages;  // "title|prompt" lines joined by '\n'
  std::string planUuid;
  int planRow = 0;
  std::vector<std::string> received;
  std::vector<std::string> sent;
  // Taken from the server only (never sent: the server sets them): the
  // login that inserted the event and when it arrived (ISO 8601 UTC).
  std::string sentBy;
  std::string arrivedUtc;
  // As the file keeps them; a writer sets them from where the event comes
  // from, never from these.
  std::string origin;  // "here" or "team"
  bool synced = false;
};

// One column of the file's table `events`: its name, how its value is kept
// and the member of EventRow it holds.
struct EventColumn {
  enum class Kind {
    UnitBytes,  // the unit's bytes, one character each (UnitText)
    Utf8,       // the PC's own text
    Number,
  };
  const char* name;
  Kind kind;
  std::variant<std::string EventRow::*, int EventRow::*, long long EventRow::*, bool EventRow::*>
      member;
};

// Every column of `events`, `id` first: the one place that names them.
const std::vector<EventColumn>& EventColumns();
// The column called `name`; nullptr when `events` has none.
const EventColumn* FindEventColumn(const QString& name);
// "id, time_utc, ...": every column, for a SELECT that reads whole events.
const QString& EventColumnList();

// The column's value of `row` as it is bound in a statement on the file.
QVariant EventColumnValue(const EventRow& row, const EventColumn& column);
// Sets the member of `row` that the column holds from a value read back.
void SetEventColumn(EventRow& row, const EventColumn& column, const QVariant& value);

// Reads rows of `events` from a statement's result by the names of the
// columns it selected (a column taken from a joined table keeps its name,
// "e.room" is "room"); other columns of the result are left alone. The
// places are looked up once, for the statement just run.
class EventRowReader {
 public:
  explicit EventRowReader(const QSqlQuery& query);
  // The result's current row: the members whose columns were selected,
  // the others as a new EventRow has them.
  EventRow Read(const QSqlQuery& query) const;

 private:
  std::vector<std::pair<const EventColumn*, int>> selected_;
};

}  // namespace dialset
