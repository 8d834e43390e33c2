// Over a network the link to the team's server is TLS with the server's
// certificate and name checked, unless the owner wrote a weaker mode; a
// Unix socket needs none. Against a real server that listens on TCP
// without TLS: a connection that would have gone in clear text (libpq's
// own default, prefer) is refused.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "team_events.h"
#include "team_fixture.h"
#include "teamsync/connection_words.h"

namespace dialset::test {
namespace {

using namespace std::chrono_literals;

TEST(LinkProtectionTest, TheModeIsVerifyFullOverANetworkUnlessTheOwnerWroteOne) {
  const struct {
    const char* connection;
    const char* pghost;
    const char* pgsslmode;
    const char* mode;
  } cases[] = {
      {"host=db.example dbname=history", nullptr, nullptr, "verify-full"},
      {"postgresql://anna@db.example/history", nullptr, nullptr, "verify-full"},
      {"hostaddr=192.0.2.7 dbname=history", nullptr, nullptr, "verify-full"},
      {"host=/run/postgresql,db.example dbname=h", nullptr, nullptr, "verify-full"},
      {"host=db.example sslmode=require", nullptr, nullptr, "require"},
      {"host=db.example sslmode=prefer", nullptr, nullptr, "prefer"},
      {"host=db.example", nullptr, "verify-ca", "verify-ca"},
      {"host=/run/postgresql dbname=h", nullptr, nullptr, ""},
      {"host=@abstract dbname=h", nullptr, nullptr, ""},
      {"dbname=history", nullptr, nullptr, ""},
      {"dbname=history", "db.example", nullptr, "verify-full"},
      {"dbname=history", "/run/postgresql", nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.connection);
    std::string problem;
    const auto words = SplitConnection(c.connection, problem);
    ASSERT_TRUE(words.has_value()) << problem;
    EXPECT_EQ(ChosenSslMode(*words, c.pghost, c.pgsslmode), c.mode);
  }
}

TEST(LinkProtectionTest, TheTooltipsLineSaysWhetherTheLinkIsEncrypted) {
  ::unsetenv("PGHOST");
  ::unsetenv("PGSSLMODE");
  const struct {
    const char* connection;
    const char* line;
  } cases[] = {
      {"host=db.example", "The link to the server is encrypted (TLS, the server checked)"},
      {"host=db.example sslmode=require",
       "The link to the server is encrypted (TLS) but the server is not checked (sslmode=require)"},
      {"host=db.example sslmode=prefer",
       "The link to the server may not be encrypted (sslmode=prefer)"},
      {"host=db.example sslmode=disable",
       "The link to the server is not encrypted (sslmode=disable)"},
      {"host=/run/postgresql", "The link to the server is a socket on this PC (no network)"},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeLink({c.connection, "test"}), c.line);
}

// A port nobody listens on now.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return 0;
  ::close(s);
  return ntohs(address.sin_port);
}

TEST(LinkProtectionTest, AServerWithoutTlsOverTcpIsRefusedUnlessTheOwnerWroteAWeakerMode) {
  if (PostgresServer::BinFolder().empty())
    GTEST_SKIP() << "PostgreSQL's server programs are not installed (Debian package postgresql)";
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
    GTEST_SKIP() << "Qt's PostgreSQL driver is not installed (Debian package libqt6sql6-psql)";
  ::unsetenv("PGSSLMODE");
  const int port = FreePort();
  ASSERT_NE(port, 0);
  PostgresServer server;
  server.ListenOnTcp(port);
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;
  const std::string tcp = "host=127.0.0.1 port=" + std::to_string(port) +
                          " dbname=postgres user=" + PostgresServer::kSuperuser;
  const std::filesystem::path pc =
      std::filesystem::temp_directory_path() / ("teamsync_tls_" + std::to_string(getpid()));
  std::filesystem::create_directories(pc);
  RecordEvents(pc, 1, "Anna Berg");

  // Nothing written: TLS is required, and this server has none.
  const SyncReport strict = SyncOnce(pc, {tcp, "test"}, 10s);
  EXPECT_EQ(strict.result, SyncResult::Refused) << strict.why;
  EXPECT_NE(strict.why.find("SSL"), std::string::npos) << strict.why;
  EXPECT_EQ(strict.waiting, 1);
  // A weaker mode the owner wrote is taken as written: the link is made
  // (and the server, which has no team history, says so).
  const SyncReport weak = SyncOnce(pc, {tcp + " sslmode=prefer", "test"}, 10s);
  EXPECT_EQ(weak.result, SyncResult::Refused);
  EXPECT_NE(weak.why.find("no team history"), std::string::npos) << weak.why;
  // The same server through its socket needs no TLS.
  const SyncReport local =
      SyncOnce(pc, {server.Connection("postgres", PostgresServer::kSuperuser), "test"}, 10s);
  EXPECT_NE(local.why.find("no team history"), std::string::npos) << local.why;
  std::filesystem::remove_all(pc);
}

}  // namespace
}  // namespace dialset::test
