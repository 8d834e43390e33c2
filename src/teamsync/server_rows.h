#pragma once
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <string>
#include <vector>

#include "history/event_row.h"

namespace dialset {

// What travels between the sync and the server's table of events: the
// INSERT of this PC's events, the lengths of the server's events before
// their values, and the values read back as SyncRows (no connection here:
// the caller runs the statements in its transaction).

// Where a PC has taken the server's events up to: the transaction that
// inserted the last one taken and its number.
struct Cursor {
  unsigned long long tx = 0;
  long long seq = 0;
  std::string Text() const { return std::to_string(tx) + ":" + std::to_string(seq); }
};
// "tx:seq"; the start for anything else (taking again is harmless).
Cursor ParseCursor(const std::string& text);

bool IsUuidText(const std::string& text);

// Why an event of this file cannot be sent (its id or a text the server's
// text columns cannot hold); empty when it can.
std::string SendProblem(const EventRow& row);
// One INSERT of the rows, copies on the server ignored.
std::string InsertStatement(const std::vector<const EventRow*>& rows);

// What the server says of one event before its values are asked for.
struct MeasuredEvent {
  Cursor at;
  std::string uuid;
  std::string sentBy;
  long long bytes = 0;   // at most what its values take
  std::string tooLarge;  // why this PC does not take it; empty when it fits
};
// The lengths of the events that `where` chooses (a condition, and an
// order and a limit), in the query's transaction; their values stay on the
// server. False when the statement failed (the query holds the error).
bool MeasureEvents(QSqlQuery& query, const QString& where, std::vector<MeasuredEvent>& found);

// The SELECT of the values of the events whose UUIDs replace %1 (joined by
// commas), read by ServerRowReader.
const QString& ValuesSelect();
// Reads ValuesSelect's rows by their columns' names, as the history's
// columns name them (EventColumns) and as the server encodes them.
class ServerRowReader {
 public:
  explicit ServerRowReader(const QSqlQuery& query);
  EventRow Read(const QSqlQuery& query) const;

 private:
  struct Place {
    EventColumn column;
    int at;
    bool hex;  // the unit's bytes, as hex digits
  };
  std::vector<Place> columns_;
  int receivedCount_ = -1, received_ = -1, sentCount_ = -1, sent_ = -1;
};

}  // namespace dialset
