// The sync's words for people: how the link to the server is protected.
#include <cstdlib>

#include "teamsync/connection_words.h"
#include "teamsync/team_sync.h"

namespace dialset {

std::string DescribeLink(const HistoryServerPlace& server) {
  std::string problem;
  const std::optional<ConnectionWords> words = SplitConnection(server.connection, problem);
  if (!words) return {};
  const char* pghost = std::getenv("PGHOST");
  if (!LeadsOverNetwork(*words, pghost))
    return "The link to the server is a socket on this PC (no network)";
  const std::string mode = ChosenSslMode(*words, pghost, std::getenv("PGSSLMODE"));
  if (mode == "verify-full") return "The link to the server is encrypted (TLS, the server checked)";
  if (mode == "verify-ca")
    return "The link to the server is encrypted (TLS; the server's certificate is checked, not "
           "its name)";
  if (mode == "require")
    return "The link to the server is encrypted (TLS) but the server is not checked "
           "(sslmode=require)";
  if (mode == "disable") return "The link to the server is not encrypted (sslmode=disable)";
  // allow, prefer or a word libpq will refuse: nothing promises encryption.
  return "The link to the server may not be encrypted (sslmode=" + mode + ")";
}

}  // namespace dialset
