#pragma once
#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dialset {

// An event's records as the history keeps them: the records sent and the
// records received, each list in one compressed value, and the read-back
// kept once when it equals what was sent (a verified STORE). Files written
// before keep a row a record (table `records`); they are read as they are.

// The records as one value: each record's length (two bytes, most
// significant first) and its bytes, compressed. An empty list is an empty
// value.
QByteArray PackRecords(const std::vector<std::string>& records);
// The records of a packed value; nothing when the value is not one that
// PackRecords makes (a damaged or hostile file): its claimed size is checked
// before anything is unpacked, and so are the records' count and lengths.
std::optional<std::vector<std::string>> UnpackRecords(const QByteArray& packed);

// Keeps an event's records (`eventId` is the event's row in `events`)
// through `insert`, which PrepareEventRecords made ready.
void PrepareEventRecords(QSqlQuery& insert);
bool WriteEventRecords(QSqlQuery& insert, long long eventId, const std::vector<std::string>& sent,
                       const std::vector<std::string>& received, QSqlError& error);

// Reads an event's records, wherever the file keeps them.
bool ReadEventRecords(QSqlDatabase& db, long long eventId, std::vector<std::string>& sent,
                      std::vector<std::string>& received, QSqlError& error);

// Every event's records in one walk of each table, for a reading of the
// whole history; `take` is called once an event that has any.
using TakeRecords = std::function<void(long long eventId, std::vector<std::string>&& sent,
                                       std::vector<std::string>&& received)>;
bool ReadAllEventRecords(QSqlDatabase& db, const TakeRecords& take, QSqlError& error);

// What a step of the check reads of the records of the events numbered
// after `afterId` up to `lastId`: every value, so that damage is met.
bool ReadThroughRecords(QSqlDatabase& db, long long afterId, long long lastId, QSqlError& error);

}  // namespace dialset
