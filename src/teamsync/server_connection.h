#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <chrono>
#include <string>

#include "teamsync/team_sync.h"

namespace dialset {

// One connection of this thread to the team's server through Qt's QPSQL
// driver, made with the place's words plus what keeps it from hanging: a
// connection time-out, TCP keep-alives and a user time-out, and statement,
// lock and idle time-outs once it is open. Closed and removed with the
// object.
class ServerConnection {
 public:
  ServerConnection(const HistoryServerPlace& place, std::chrono::milliseconds budget);
  ~ServerConnection();
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  enum class Opened { Yes, Unreachable, Refused };
  // `why` says what went wrong.
  Opened Open(std::string& why);
  QSqlDatabase Db() const { return QSqlDatabase::database(name_, false); }
  // Sets the longest time one statement may run.
  bool SetStatementBudget(std::chrono::milliseconds budget, std::string& why);

 private:
  HistoryServerPlace place_;
  std::chrono::milliseconds budget_;
  QString name_;
};

// Whether a failed statement's error means the server is out of reach (the
// connection was lost, the server shut down or took too long) rather than
// that it refuses us.
bool IsOutOfReach(const QSqlError& error);
// Whether it refuses us: rights, login, a missing or changed schema.
bool IsRefusal(const QSqlError& error);

// The driver's words for an error, in one line.
std::string ErrorText(const QSqlError& error);

}  // namespace dialset
