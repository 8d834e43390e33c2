// The team's sync: the first sync of a PC whose history holds 10 000 events
// that wait for the server, to a PostgreSQL server on this machine (its
// Unix socket), started by the program itself as the tests start theirs.
// Prints figures only.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench_figures.h"
#include "history/history_store.h"
#include "support/postgres_server.h"
#include "teamsync/server_init.h"
#include "teamsync/team_sync.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A realistic event: a verified store of 24 records with its read-back.
dialset::DeviceEvent StoreEvent(int n) {
  dialset::DeviceEvent e;
  e.command = dialset::DeviceCommandKind::Store;
  e.endedAt = std::chrono::system_clock::now() - std::chrono::minutes(n);
  e.port = 1;
  e.portTarget = "COM1 \u2192 /dev/ttyUSB0 (present)";
  e.unitVersion = "Version 24.2";
  for (int k = 1; k <= 24; ++k)
    e.sent.push_back("P" + std::to_string(k) + ",Ward " + std::to_string(n % 40) + ",Room " +
                     std::to_string(n) + ",0123456789,1,0,R,G,5,12");
  e.received = e.sent;
  e.sentCount = 24;
  e.outcome = dialset::EventOutcome::Verified;
  e.messages = {"Verify|VERIFY SUCEEDED !"};
  return e;
}

bool Exec(const std::string& connection, const std::string& sql) {
  bool done = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "bench-admin");
    std::string options;
    for (char c : connection) options += c == ' ' ? ';' : c;
    db.setConnectOptions(QString::fromStdString(options));
    if (db.open()) {
      QSqlQuery query(db);
      done = query.exec(QString::fromStdString(sql));
      if (!done) std::fprintf(stderr, "%s\n", query.lastError().text().toUtf8().constData());
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("bench-admin");
  return done;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int events = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::string figure =
      "first sync of " + std::to_string(events) + " waiting events to a local server";
  dialset::test::PostgresServer server;
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    dialset::bench::PrintRow(figure, "not measured: no PostgreSQL server", "under 10 s");
    return 1;
  }

  // The PC's history, made once and copied for every run.
  const fs::path made = fs::temp_directory_path() / ("sync_bench_" + std::to_string(::getpid()));
  fs::remove_all(made);
  fs::create_directories(made);
  {
    dialset::HistoryStore store(made);
    for (int n = 0; n < events; ++n) store.Record(StoreEvent(n));
  }

  std::vector<double> seconds;
  for (int run = 0; run < runs; ++run) {
    const std::string database = "bench" + std::to_string(run);
    if (!Exec(server.Connection("postgres", dialset::test::PostgresServer::kSuperuser),
              "CREATE DATABASE " + database))
      break;
    const dialset::HistoryServerPlace place{
        server.Connection(database, dialset::test::PostgresServer::kSuperuser), "bench"};
    if (dialset::InitServer(place, 30s).result != dialset::InitResult::Made) break;
    const fs::path pc = made.string() + "_run";
    fs::remove_all(pc);
    fs::create_directories(pc);
    fs::copy_file(made / dialset::HistoryStore::kFileName, pc / dialset::HistoryStore::kFileName);

    const auto started = std::chrono::steady_clock::now();
    const dialset::SyncReport report = dialset::SyncOnce(pc, place, 600s);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "run %d: %d sent, %d taken, %d waiting in %.2f s %s\n", run, report.sent,
                 report.taken, report.waiting, took, report.why.c_str());
    if (report.result != dialset::SyncResult::Done || report.sent != events) break;
    seconds.push_back(took);
    fs::remove_all(pc);
  }
  fs::remove_all(made);
  if (seconds.empty()) {
    dialset::bench::PrintRow(figure, "no run completed", "under 10 s");
    return 1;
  }
  dialset::bench::PrintRow(
      figure, dialset::bench::Describe(dialset::bench::SpreadOf(seconds), "s", "run", 2),
      "under 10 s");
  return 0;
}
