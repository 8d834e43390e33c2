#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dialset::test {

// A PostgreSQL server of the test's own: a data folder in a fresh temporary
// folder, reached through a Unix socket in that folder only (no TCP), run by
// an unprivileged account when the test runs as root ("postgres" when the
// system has it, else "nobody"). Stopped and removed with the object, also
// when a test fails. The first server of a build is made by initdb and kept
// as a template beside the test (under a lock, for tests run in parallel);
// every later one copies it, which is far quicker than initdb.
class PostgresServer {
 public:
  // The folder with initdb, pg_ctl and postgres; empty when PostgreSQL is not
  // installed (Debian keeps them in /usr/lib/postgresql/<version>/bin).
  static std::filesystem::path BinFolder();

  // `ownCluster`: a data folder of its own made by initdb rather than a copy
  // of the template, so that the cluster's system identifier is its own
  // (a server restored from a dump into a new cluster). Slower.
  explicit PostgresServer(bool ownCluster = false);
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // Makes the data folder and starts the server; false with `error` set when
  // it does not come up.
  bool Start(std::string& error);
  // Stops it cleanly (pg_ctl stop -m fast).
  bool Stop(std::string& error);
  // Ends every server process at once, as a crash does: no checkpoint, the
  // clients' connections cut (pg_ctl stop -m immediate). Start() again
  // recovers the same data.
  bool Crash(std::string& error);
  bool Running() const { return running_; }
  // Listens on 127.0.0.1 at `port` as well (and its socket takes that port's
  // name), without TLS; before Start.
  void ListenOnTcp(int port) { tcpPort_ = port; }

  // A libpq connection string for `user` on `database`.
  std::string Connection(const std::string& database, const std::string& user) const;
  // The superuser initdb made.
  static constexpr const char* kSuperuser = "dialset_test_admin";
  std::filesystem::path Folder() const { return folder_; }
  std::string Log() const;

 private:
  bool MakeDataFolder(std::string& error);
  // Runs a program of the bin folder as the server's account; its output
  // goes to the log.
  bool RunAsServer(const std::string& program, const std::vector<std::string>& arguments,
                   std::string& error);

  std::filesystem::path folder_;
  bool running_ = false;
  uid_t uid_;
  gid_t gid_;
  bool ownCluster_ = false;
  int tcpPort_ = 0;
};

}  // namespace dialset::test
