#include "teamsync/server_connection.h"

#include <QSqlQuery>
#include <QUuid>
#include <algorithm>
#include <cstdlib>

#include "teamsync/connection_words.h"

namespace dialset {

namespace {

bool Has(const ConnectionWords& words, const std::string& key) {
  return std::any_of(words.begin(), words.end(), [&](const auto& w) { return w.first == key; });
}

void Default(ConnectionWords& words, const std::string& key, const std::string& value) {
  if (!Has(words, key)) words.emplace_back(key, value);
}

// libpq's login failures, which come without an SQLSTATE through the driver.
bool LooksLikeRefusedLogin(const std::string& text) {
  for (const char* words : {"authentication failed", "no pg_hba.conf entry", "does not exist",
                            "no password supplied", "permission denied", "certificate", "SSL"})
    if (text.find(words) != std::string::npos) return true;
  return false;
}

}  // namespace

std::string ErrorText(const QSqlError& error) {
  std::string text = error.text().toStdString();
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text.empty() ? "no reason given" : text;
}

bool IsOutOfReach(const QSqlError& error) {
  const std::string state = error.nativeErrorCode().toStdString();
  // No state at all: the connection itself failed.
  if (state.empty()) return true;
  return state.rfind("08", 0) == 0 || state.rfind("57P", 0) == 0 || state == "57014" ||
         state.rfind("53", 0) == 0 || state == "40001" || state == "40P01" || state == "55P03" ||
         state == "25P03";
}

bool IsRefusal(const QSqlError& error) {
  return !IsOutOfReach(error);
}

ServerConnection::ServerConnection(const HistoryServerPlace& place,
                                   std::chrono::milliseconds budget)
    : place_(place),
      budget_(budget),
      name_(QStringLiteral("team-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

ServerConnection::~ServerConnection() {
  {
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    if (db.isValid()) db.close();
  }
  if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
}

ServerConnection::Opened ServerConnection::Open(std::string& why) {
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
    why = "the PostgreSQL driver of Qt is not installed (Debian package libqt6sql6-psql)";
    return Opened::Refused;
  }
  std::string problem;
  std::optional<ConnectionWords> words = SplitConnection(place_.connection, problem);
  if (!words) {
    why = place_.from + ": " + problem;
    return Opened::Refused;
  }
  // Over a network the link is encrypted and the server's certificate
  // checked unless the owner wrote a weaker mode: libpq's own default
  // (prefer) lets anyone on the way turn the encryption off unseen.
  if (const std::string mode =
          ChosenSslMode(*words, std::getenv("PGHOST"), std::getenv("PGSSLMODE"));
      !mode.empty() && !Has(*words, "sslmode") && !std::getenv("PGSSLMODE"))
    words->emplace_back("sslmode", mode);
  // libpq counts the connection time-out in whole seconds, 2 at least.
  const long long seconds = std::clamp<long long>(budget_.count() / 1000, 2, 30);
  for (auto& [key, value] : *words)
    if (key == "connect_timeout")
      value = std::to_string(std::clamp<long long>(std::atoll(value.c_str()), 2, seconds));
  Default(*words, "connect_timeout", std::to_string(seconds));
  Default(*words, "keepalives", "1");
  Default(*words, "keepalives_idle", "5");
  Default(*words, "keepalives_interval", "2");
  Default(*words, "keepalives_count", "3");
  Default(*words, "tcp_user_timeout", std::to_string(std::max<long long>(budget_.count(), 2000)));
  Default(*words, "application_name", "dialset");
  std::string options;
  for (const auto& word : *words) options += (options.empty() ? "" : ";") + JoinConnection({word});

  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
  db.setConnectOptions(QString::fromStdString(options));
  if (!db.open()) {
    why = ErrorText(db.lastError());
    return LooksLikeRefusedLogin(why) ? Opened::Refused : Opened::Unreachable;
  }
  QSqlQuery set(db);
  // An event is marked sent once the server's COMMIT answered, so that
  // answer must mean the commit is on the server's disk even where the
  // server's default is to answer before (synchronous_commit = off).
  for (const char* statement :
       {"SET synchronous_commit = on", "SET standard_conforming_strings = on",
        "SET idle_in_transaction_session_timeout = 60000", "SET lock_timeout = 10000",
        "SET client_min_messages = warning"})
    if (!set.exec(QString::fromLatin1(statement))) {
      why = ErrorText(set.lastError());
      return IsOutOfReach(set.lastError()) ? Opened::Unreachable : Opened::Refused;
    }
  if (!SetStatementBudget(budget_, why)) return Opened::Unreachable;
  return Opened::Yes;
}

bool ServerConnection::SetStatementBudget(std::chrono::milliseconds budget, std::string& why) {
  QSqlQuery set(Db());
  const long long ms = std::max<long long>(budget.count(), 500);
  if (!set.exec(QStringLiteral("SET statement_timeout = %1").arg(ms))) {
    why = ErrorText(set.lastError());
    return false;
  }
  return true;
}

}  // namespace dialset
