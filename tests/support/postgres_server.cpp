/*
 * Builds and runs a throwaway PostgreSQL cluster. The first Start makes the data folder, by
 * copying a shared template or by an initdb of its own, and adds the server's settings; each Start
 * then launches it through pg_ctl. The programs run through RunProgram, which forks and changes
 * account where needed. Stop and Crash leave the folder in place, so a later Start takes up the
 * same data; the destructor removes it.
 */
#include "support/postgres_server.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace dialset::test {

namespace {

#ifndef DIALSET_PG_TEMPLATE
#define DIALSET_PG_TEMPLATE "/tmp/dialset-postgres-template"
#endif

// Runs `argv` (argv[0] a path) in a child that first takes the account
// uid/gid when it is not ours, with its output appended to `log`. Returns
// the exit status, or -1.
int RunProgram(const std::vector<std::string>& argv, uid_t uid, gid_t gid, const fs::path& log,
               const fs::path& workingFolder) {
  // Built before the fork, so that the child need not allocate memory. The pointers lead into the
  // strings of `argv`, which must stay unchanged until execve.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::string logPath = log.string();
  const std::string folder = workingFolder.string();
  char path[] = "PATH=/usr/bin:/bin";
  char lang[] = "LC_ALL=C";
  char* env[] = {path, lang, nullptr};
  // O_CLOEXEC closes this descriptor at execve; the copies that dup2 puts at 1 and 2 stay open for
  // the program.
  const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (out < 0) return -1;
  // A log that root creates belongs to root, so it is handed to the account that the program runs
  // as.
  if (::geteuid() == 0 && ::fchown(out, uid, gid) != 0) {
    ::close(out);
    return -1;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(out);
    return -1;
  }
  if (child == 0) {
    // Groups go first and the user last: after setuid the process would no longer have the right
    // to change its groups.
    if (::geteuid() != uid &&
        (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
      ::_exit(126);
    // Done under the new account, which must therefore be able to enter the folder. Exit status
    // 126 stands for a failed preparation, 127 for a program that could not be run.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
      ::_exit(126);
    ::execve(args[0], args.data(), env);
    ::_exit(127);
  }
  ::close(out);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  // A program ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The template data folder that initdb made once for this build. Parallel
// test processes wait for each other on a lock file.
bool EnsureTemplate(const fs::path& bin, uid_t uid, gid_t gid, fs::path& made, std::string& error) {
  const fs::path place = DIALSET_PG_TEMPLATE;
  std::error_code ec;
  fs::create_directories(place, ec);
  const std::string lockPath = (place / "lock").string();
  // Created if absent, and O_NOFOLLOW refuses a symbolic link under this name. The lock is held
  // through the check and the making, so a process that waited finds the finished template.
  const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
    if (lock >= 0) ::close(lock);
    error = "cannot lock " + lockPath;
    return false;
  }
  made = place / "data";
  // The folder gets this name only by the rename below, after a complete copy, so a half-made
  // template is not taken for a finished one.
  bool ok = fs::exists(made / "PG_VERSION", ec);
  if (!ok) {
    char scratch[] = "/tmp/dialset-initdb-XXXXXX";
    // initdb runs as the server's account, which needs a folder it may write to.
    if (::mkdtemp(scratch) == nullptr || ::chown(scratch, uid, gid) != 0) {
      error = "cannot make a folder for initdb";
    } else {
      const fs::path data = fs::path(scratch) / "data";
      const int status = RunProgram(
          {(bin / "initdb").string(), "-D", data.string(), "-U", PostgresServer::kSuperuser, "-A",
           "trust", "-E", "UTF8", "--locale=C", "--no-sync"},
          uid, gid, fs::path(scratch) / "initdb.log", scratch);
      if (status != 0) {
        // The log is read now because the scratch folder is removed further down.
        std::ifstream in(fs::path(scratch) / "initdb.log");
        std::stringstream text;
        text << in.rdbuf();
        error = "initdb failed: " + text.str();
      } else {
        const fs::path staged = place / "data.new";
        // Clears what an interrupted run may have left; otherwise cp would copy into that folder
        // instead of creating it.
        fs::remove_all(staged, ec);
        ok = RunProgram({"/bin/cp", "-a", data.string(), staged.string()}, ::geteuid(), ::getegid(),
                        place / "copy.log", place) == 0;
        // Both names are in the same folder, so the rename makes the template appear whole or not
        // at all.
        if (ok) fs::rename(staged, made, ec);
        ok = ok && !ec;
        if (!ok) error = "cannot keep the template in " + place.string();
      }
      fs::remove_all(scratch, ec);
    }
  }
  ::flock(lock, LOCK_UN);
  ::close(lock);
  return ok;
}

}  // namespace

fs::path PostgresServer::BinFolder() {
  std::vector<fs::path> found;
  std::error_code ec;
  // If the folder cannot be read, `ec` takes the error and the loop has no entries, which leads to
  // the empty result.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (fs::exists(entry.path() / "bin" / "pg_ctl", ec) &&
        fs::exists(entry.path() / "bin" / "initdb", ec))
      found.push_back(entry.path() / "bin");
  if (found.empty()) return {};
  // The highest version: folders are named by their major version.
  return *std::max_element(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    // Compared as numbers, 15 is above 9; as text, "9" would come last.
    return std::atoi(a.parent_path().filename().c_str()) <
           std::atoi(b.parent_path().filename().c_str());
  });
}

PostgresServer::PostgresServer(bool ownCluster)
    : uid_(::geteuid()), gid_(::getegid()), ownCluster_(ownCluster) {
  if (::geteuid() == 0) {
    // PostgreSQL refuses to run as root.
    const passwd* account = ::getpwnam("postgres");
    uid_ = account ? account->pw_uid : 65534;
    gid_ = account ? account->pw_gid : 65534;
  }
}

PostgresServer::~PostgresServer() {
  std::string ignored;
  // The server must end before its data folder is removed. No clean shutdown is needed for data
  // that is thrown away.
  if (running_) Crash(ignored);
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
}

bool PostgresServer::MakeDataFolder(std::string& error) {
  const fs::path bin = BinFolder();
  if (bin.empty()) {
    error = "PostgreSQL is not installed";
    return false;
  }
  fs::path made;
  if (!ownCluster_ && !EnsureTemplate(bin, uid_, gid_, made, error)) return false;
  char folder[] = "/tmp/dialset-pg-XXXXXX";
  // mkdtemp opens the folder to its owner alone, so ownership must pass to the server's account.
  if (::mkdtemp(folder) == nullptr || ::chown(folder, uid_, gid_) != 0) {
    error = "cannot make the server's folder";
    return false;
  }
  // From here on the destructor removes the folder, even when a later step fails.
  folder_ = folder;
  if (ownCluster_) {
    if (RunProgram({(bin / "initdb").string(), "-D", (folder_ / "data").string(), "-U", kSuperuser,
                    "-A", "trust", "-E", "UTF8", "--locale=C", "--no-sync"},
                   uid_, gid_, folder_ / "initdb.log", folder_) != 0) {
      error = "initdb failed";
      return false;
    }
  } else if (RunProgram({"/bin/cp", "-a", made.string(), (folder_ / "data").string()}, ::geteuid(),
                        ::getegid(), folder_ / "copy.log", folder_) != 0 ||
             RunProgram({"/bin/chown", "-R", std::to_string(uid_) + ":" + std::to_string(gid_),
                         (folder_ / "data").string()},
                        ::geteuid(), ::getegid(), folder_ / "copy.log", folder_) != 0) {
    error = "cannot copy the template data folder";
    return false;
  }
  // Appended because PostgreSQL takes the last value given for a setting, so these override the
  // lines initdb wrote.
  std::ofstream conf(folder_ / "data" / "postgresql.conf", std::ios::app);
  // An empty listen_addresses turns TCP off. The port still names the socket file, and servers can
  // share 5432 because each has its socket in its own folder.
  conf << "\nlisten_addresses = '" << (tcpPort_ ? "127.0.0.1" : "") << "'\n"
       << "unix_socket_directories = '" << folder_.string() << "'\n"
       << "port = " << (tcpPort_ ? tcpPort_ : 5432) << "\n"
       << "fsync = off\nfull_page_writes = off\nsynchronous_commit = off\n"
       << "max_connections = 40\nshared_buffers = 16MB\n";
  // Flushing here brings a failed write to light before the server is started.
  return static_cast<bool>(conf.flush());
}

bool PostgresServer::RunAsServer(const std::string& program,
                                 const std::vector<std::string>& arguments, std::string& error) {
  std::vector<std::string> argv{(BinFolder() / program).string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const int status = RunProgram(argv, uid_, gid_, folder_ / "server.log", folder_);
  if (status == 0) return true;
  // The server and the programs run here write to the same log, so the error carries the reason
  // from either.
  error = program + " failed (" + std::to_string(status) + "): " + Log();
  return false;
}

bool PostgresServer::Start(std::string& error) {
  // The settings are written only when the folder is made, so a port given after the first Start
  // does not reach the server.
  if (folder_.empty() && !MakeDataFolder(error)) return false;
  // With -w, pg_ctl returns once the server is up or 120 seconds have passed, so clients can
  // connect as soon as this succeeds.
  running_ = RunAsServer("pg_ctl",
                         {"start", "-w", "-t", "120", "-D", (folder_ / "data").string(), "-l",
                          (folder_ / "server.log").string()},
                         error);
  return running_;
}

bool PostgresServer::Stop(std::string& error) {
  const bool stopped = RunAsServer(
      "pg_ctl", {"stop", "-w", "-t", "120", "-m", "fast", "-D", (folder_ / "data").string()},
      error);
  // After a failed stop running_ stays true, and the destructor tries again with Crash.
  if (stopped) running_ = false;
  return stopped;
}

bool PostgresServer::Crash(std::string& error) {
  const bool stopped = RunAsServer(
      "pg_ctl", {"stop", "-w", "-t", "120", "-m", "immediate", "-D", (folder_ / "data").string()},
      error);
  if (stopped) running_ = false;
  return stopped;
}

std::string PostgresServer::Connection(const std::string& database, const std::string& user) const {
  // libpq takes a host that begins with a slash as a socket folder, so this connection uses the
  // socket even when TCP is on. It needs no password, as initdb was given "trust".
  return "host=" + folder_.string() + " port=" + std::to_string(tcpPort_ ? tcpPort_ : 5432) +
         " dbname=" + database + " user=" + user;
}

std::string PostgresServer::Log() const {
  std::ifstream in(folder_ / "server.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace dialset::test
