#pragma once
// A real PostgreSQL server of the test's own (one a test process, started
// at the first test that needs it), a fresh database on it for each test,
// and working folders standing for the PCs of a team.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "support/postgres_server.h"
#include "teamsync/server_schema.h"
#include "teamsync/team_sync.h"

namespace dialset::test {

// The server every test of this process shares; restarted when a test
// crashed it.
inline PostgresServer& SharedServer(std::string& error) {
  static std::unique_ptr<PostgresServer> server = std::make_unique<PostgresServer>();
  if (!server->Running()) server->Start(error);
  return *server;
}

// Runs SQL on a database of the server as a given role, in a connection of
// its own; the connection ends with the object.
class SqlSession {
 public:
  SqlSession(const std::string& connection) : name_(QUuid::createUuid().toString()) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    std::string options;
    for (char c : connection) options += c == ' ' ? ';' : c;
    db.setConnectOptions(QString::fromStdString(options + ";connect_timeout=10"));
    opened_ = db.open();
    if (!opened_) error_ = db.lastError().text().toStdString();
  }
  ~SqlSession() {
    {
      QSqlDatabase db = QSqlDatabase::database(name_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(name_);
  }
  bool Opened() const { return opened_; }
  const std::string& Error() const { return error_; }
  // Runs `sql`; false with Error() set when the server refuses it.
  bool Exec(const std::string& sql) {
    QSqlQuery query(QSqlDatabase::database(name_, false));
    if (query.exec(QString::fromStdString(sql))) return true;
    error_ = query.lastError().text().toStdString();
    state_ = query.lastError().nativeErrorCode().toStdString();
    return false;
  }
  // The first column of every row of `sql`, as text.
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> values;
    QSqlQuery query(QSqlDatabase::database(name_, false));
    if (!query.exec(QString::fromStdString(sql))) {
      error_ = query.lastError().text().toStdString();
      ADD_FAILURE() << sql << ": " << error_;
      return values;
    }
    while (query.next()) values.push_back(query.value(0).toString().toStdString());
    return values;
  }
  std::string One(const std::string& sql) {
    const auto values = Column(sql);
    return values.empty() ? std::string("<no row>") : values.front();
  }
  const std::string& State() const { return state_; }

 private:
  QString name_;
  bool opened_ = false;
  std::string error_;
  std::string state_;
};

// Makes the team's history on `admin`'s database as the first release of
// the server's schema made it (version 1: no checks of the server's own),
// for the PCs' checks alone and for init-server's upgrade.
inline bool MakeVersionOneServer(SqlSession& admin) {
  for (const ServerSchemaStep& step : ServerSchemaSteps()) {
    if (step.version != 1) continue;
    for (const std::string& statement : step.statements)
      if (!admin.Exec(statement)) return false;
  }
  if (!admin.Exec("INSERT INTO dialset.schema_version (version) VALUES (1)")) return false;
  // The rights of version 1: none on the functions of later checks.
  for (const std::string& statement : ServerRoleStatements())
    if (statement.find("ON FUNCTION") == std::string::npos && !admin.Exec(statement)) return false;
  return true;
}

class TeamServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PostgresServer::BinFolder().empty())
      GTEST_SKIP() << "PostgreSQL's server programs are not installed (Debian package postgresql)";
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
      GTEST_SKIP() << "Qt's PostgreSQL driver is not installed (Debian package libqt6sql6-psql)";
    std::string error;
    server_ = &SharedServer(error);
    ASSERT_TRUE(server_->Running()) << error;
    database_ = "t" + QUuid::createUuid().toString(QUuid::Id128).left(16).toStdString();
    SqlSession admin(server_->Connection("postgres", PostgresServer::kSuperuser));
    ASSERT_TRUE(admin.Opened()) << admin.Error();
    ASSERT_TRUE(admin.Exec("CREATE DATABASE " + database_)) << admin.Error();
  }

  void TearDown() override {
    for (const auto& folder : folders_) std::filesystem::remove_all(folder);
  }

  // The connection string of this test's database as `user`.
  std::string Connection(const std::string& user = PostgresServer::kSuperuser) const {
    return server_->Connection(database_, user);
  }
  HistoryServerPlace Place(const std::string& user = PostgresServer::kSuperuser) const {
    return {Connection(user), "test"};
  }
  std::unique_ptr<SqlSession> Admin() { return std::make_unique<SqlSession>(Connection()); }

  // A fresh working folder: one PC of the team.
  std::filesystem::path NewPc(const std::string& name) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("teamsync_" + std::to_string(getpid()) + "_" + test->name() + "_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    folders_.push_back(folder);
    return folder;
  }

  PostgresServer* server_ = nullptr;
  std::string database_;
  std::vector<std::filesystem::path> folders_;
};

}  // namespace dialset::test
