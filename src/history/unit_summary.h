#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <chrono>
#include <string>

namespace dialset {

// A row a unit (facility, room and serial number as its records say): how
// many events it has, its newest event and its newest verified STORE, kept
// as each event is written, so that the fleet's view and the history's
// filters read as many rows as there are units, never every event. A
// team's event counts by its arrival on the server, which the server sets
// (a forged time far ahead would otherwise stay a unit's newest for ever);
// ties go to the event kept later.

// The time an event of `origin` ("here" or "team") counts by.
std::string UnitOrderTime(const std::string& origin, const std::string& timeUtc,
                          const std::string& arrivedUtc);

// Counts a newly kept event for its unit, through `note`, which
// PrepareUnitEvent made ready.
void PrepareUnitEvent(QSqlQuery& note);
bool NoteUnitEvent(QSqlQuery& note, long long eventId, const QString& facility, const QString& room,
                   const QString& serial, const QString& orderTime, bool verifiedStore,
                   QSqlError& error);

// Whether every event of the file is counted. A file of an earlier release
// counts the events it held in steps (BuildUnitSummary); until then the
// readers ask the events themselves.
bool UnitSummaryComplete(QSqlDatabase& db, bool& complete, QSqlError& error);

// Counts the events of an earlier release's file, a slice a transaction,
// until `until`; `complete` tells whether it got to the end.
bool BuildUnitSummary(QSqlDatabase& db, std::chrono::steady_clock::time_point until, bool& complete,
                      QSqlError& error);

}  // namespace dialset
