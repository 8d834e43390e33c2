#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <filesystem>
#include <string>
#include <vector>

namespace dialset::test {

// A connection of the test's own to a SQLite file, closed and removed when it goes.
class Connection {
 public:
  explicit Connection(const std::filesystem::path& file)
      : name_(QStringLiteral("test-") + QUuid::createUuid().toString()) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(QString::fromStdString(file.string()));
    opened_ = db.open();
  }
  ~Connection() {
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  QSqlDatabase Db() const { return QSqlDatabase::database(name_, false); }
  // Runs each statement; the first that fails is the error.
  std::string Run(const std::vector<std::string>& statements) const {
    if (!opened_) return "not open";
    QSqlQuery query(Db());
    for (const std::string& statement : statements)
      if (!query.exec(QString::fromStdString(statement)))
        return statement + ": " + query.lastError().text().toStdString();
    return {};
  }

 private:
  QString name_;
  bool opened_ = false;
};

// An endless query: counts up for ever and never gives a row.
inline const std::string kEndless =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c WHERE x < 0";

// Turns a history file's events into a view with the same columns over the
// endless query.
inline std::vector<std::string> EndlessEventsView() {
  return {"DROP TABLE events",
          "CREATE VIEW events AS SELECT 0 AS id, '' AS time_utc, '' AS time_local,"
          " 'READ' AS command, 1 AS port, '' AS port_target, '' AS unit_version,"
          " '' AS facility, '' AS room, '' AS serial, 0 AS sent_count, 'read' AS outcome,"
          " '' AS outcome_text, '' AS messages FROM (" +
              kEndless + ")"};
}

}  // namespace dialset::test
