// The team's sync: the first sync of a PC whose history holds N events (10 000
// unless told) that wait for the server, to a PostgreSQL server on this
// machine (its Unix socket), started by the program itself as the tests
// start theirs; then a sync with nothing new. Prints figures only.
// Usage: sync_bench [events (10000)] [runs (3)]
#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench_figures.h"
#include "history/event_insert.h"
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
  // Event n lies n minutes back, so a higher n is an older event.
  e.endedAt = std::chrono::system_clock::now() - std::chrono::minutes(n);
  e.port = 1;
  e.portTarget = "COM1 \u2192 /dev/ttyUSB0 (present)";
  e.unitVersion = "Version 24.2";
  // 24 bytes each, as on the unit (the server refuses longer records).
  for (int k = 1; k <= 24; ++k) {
    // For n = 41 and k = 3 this gives "W1 R41 P3 0123456789", 20 characters, which resize pads
    // with 4 spaces. n = 9999 with k = 24 fills the 24 exactly, and a longer text loses its last
    // digits.
    std::string record = "W" + std::to_string(n % 40) + " R" + std::to_string(n) + " P" +
                         std::to_string(k) + " 0123456789";
    record.resize(24, ' ');
    e.sent.push_back(record);
  }
  // The read-back equals what was sent, in keeping with the Verified outcome below.
  e.received = e.sent;
  e.sentCount = 24;
  e.outcome = dialset::EventOutcome::Verified;
  e.messages = {"Verify|VERIFY SUCEEDED !"};
  return e;
}

// The event as the history keeps it for the sync.
dialset::EventRow WaitingRow(int n) {
  const dialset::DeviceEvent e = StoreEvent(n);
  dialset::EventRow row;
  // A random id for each row, so that rows with otherwise similar contents stay distinct events.
  row.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  row.pc = "bench-pc";
  row.technician = "Ann Smith";
  // The same n minutes back as in StoreEvent: n = 90 gives 5400 s. The LL makes the product 64
  // bits wide.
  const QDateTime utc = QDateTime::currentDateTimeUtc().addSecs(-60LL * n);
  row.timeUtc = utc.toString(Qt::ISODate).toStdString();
  row.timeLocal = row.timeUtc;
  row.command = "STORE";
  row.port = e.port;
  row.portTarget = e.portTarget;
  row.unitVersion = e.unitVersion;
  row.sentCount = e.sentCount;
  row.outcome = "verified";
  // front() needs at least one message, and StoreEvent puts in exactly one.
  row.messages = e.messages.front();
  row.sent = e.sent;
  row.received = e.received;
  return row;
}

// Runs one statement over a short-lived connection of its own. The result is true only when the
// connection opened and the statement succeeded; a failed statement is also told on stderr.
bool Exec(const std::string& connection, const std::string& sql) {
  bool done = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "bench-admin");
    std::string options;
    // Qt separates connect options with semicolons where the connection string has spaces: "a=1
    // b=2" becomes "a=1;b=2". A value that itself held a space would be split.
    for (char c : connection) options += c == ' ' ? ';' : c;
    db.setConnectOptions(QString::fromStdString(options));
    if (db.open()) {
      QSqlQuery query(db);
      done = query.exec(QString::fromStdString(sql));
      if (!done) std::fprintf(stderr, "%s\n", query.lastError().text().toUtf8().constData());
    }
    db.close();
  }
  // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed, which is why
  // both live in the inner block. Removing it frees the name for the next call.
  QSqlDatabase::removeDatabase("bench-admin");
  return done;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt needs the application object to load its SQL driver plugins, so it comes before any
  // database work.
  QCoreApplication app(argc, argv);
  const int events = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::string figure =
      "first sync of " + std::to_string(events) + " waiting events to a local server";
  // Exactly 10 000 events still fall under the 10 s goal; 10 001 get the longer one.
  const char* goal = events > 10000 ? "under 60 s" : "under 10 s";
  dialset::test::PostgresServer server;
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    dialset::bench::PrintRow(figure, "not measured: no PostgreSQL server", goal);
    return 1;
  }

  // The PC's history, made once and copied for every run.
  const fs::path made = fs::temp_directory_path() / ("sync_bench_" + std::to_string(::getpid()));
  fs::remove_all(made);
  fs::create_directories(made);
  {
    // Kept as Record keeps them, many to a transaction, so that a history
    // of years is made in a moment.
    dialset::HistoryStore store(made);
    // The last batch is cut to what is left: 12 000 events go in as 5000, 5000 and 2000. The
    // store's block closes before the runs begin, so the file is not copied while this store is
    // alive.
    constexpr int kBatch = 5000;
    for (int first = 0; first < events; first += kBatch) {
      const bool kept =
          store.InTransaction("keep the events", 600s, [&](QSqlDatabase& db, std::string& why) {
            dialset::EventWriter writer(db);
            for (int n = first; n < std::min(events, first + kBatch); ++n) {
              bool fresh = false;
              QSqlError failure;
              if (!writer.Insert(WaitingRow(n), dialset::EventSource::Here, fresh, failure)) {
                why = failure.text().toStdString();
                return false;
              }
            }
            return true;
          });
      if (!kept) {
        std::fprintf(stderr, "%s\n", store.Problem().c_str());
        return 1;
      }
    }
  }

  std::vector<double> seconds, nothingNew;
  for (int run = 0; run < runs; ++run) {
    // A new database for each run, so that the server holds none of the events and every run is a
    // first sync.
    const std::string database = "bench" + std::to_string(run);
    if (!Exec(server.Connection("postgres", dialset::test::PostgresServer::kSuperuser),
              "CREATE DATABASE " + database))
      break;
    const dialset::HistoryServerPlace place{
        server.Connection(database, dialset::test::PostgresServer::kSuperuser), "bench"};
    // Anything but a newly made history ends the loop. Runs already timed still count towards the
    // figures.
    if (dialset::InitServer(place, 30s).result != dialset::InitResult::Made) break;
    // Beside the made folder, not inside it, so clearing it for the next run leaves the original
    // history alone.
    const fs::path pc = made.string() + "_run";
    fs::remove_all(pc);
    fs::create_directories(pc);
    // Each run starts from the untouched history, with all its events still waiting; the copy of
    // the run before has already been synced.
    fs::copy_file(made / dialset::HistoryStore::kFileName, pc / dialset::HistoryStore::kFileName);

    // The clock starts after the database, its set-up and the copy are done, so the figure holds
    // the sync alone.
    const auto started = std::chrono::steady_clock::now();
    const dialset::SyncReport report = dialset::SyncOnce(pc, place, 600s);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "run %d: %d sent, %d taken, %d waiting in %.2f s %s\n", run, report.sent,
                 report.taken, report.waiting, took, report.why.c_str());
    // A sync that sent fewer events would look faster than it is: 9999 of 10 000 ends the loop and
    // its time is not kept.
    if (report.result != dialset::SyncResult::Done || report.sent != events) break;
    seconds.push_back(took);
    const auto again = std::chrono::steady_clock::now();
    // The same folder and server again, straight after a complete sync, so nothing is left to send
    // or take.
    const dialset::SyncReport nothing = dialset::SyncOnce(pc, place, 600s);
    nothingNew.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - again).count());
    if (nothing.result != dialset::SyncResult::Done || nothing.sent + nothing.taken != 0) break;
    fs::remove_all(pc);
  }
  fs::remove_all(made);
  // One completed run is enough for a figure; only with none at all does the program print the
  // goal without a time and return 1.
  if (seconds.empty()) {
    dialset::bench::PrintRow(figure, "no run completed", goal);
    return 1;
  }
  dialset::bench::PrintRow(
      figure, dialset::bench::Describe(dialset::bench::SpreadOf(seconds), "s", "run", 2), goal);
  if (!nothingNew.empty())
    dialset::bench::PrintRow(
        "a sync with nothing new, " + std::to_string(events) + " events in the history",
        dialset::bench::Describe(dialset::bench::SpreadOf(nothingNew), "s", "run", 3),
        "under 0.2 s");
  return 0;
}
