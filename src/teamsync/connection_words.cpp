/*
 * Turns a PostgreSQL connection string, written as keyword=value pairs or as a URI, into one list
 * of key and value words, and writes such a list back as pairs. Both forms end in the same list,
 * so the questions asked of it, whether it leads over the network and which sslmode applies, need
 * not know how the string was written. Words keep the order they were found in, and repeated keys
 * are kept. A string that cannot be split gives nothing and leaves the reason in `problem`.
 */
#include "teamsync/connection_words.h"

namespace dialset {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// Each % needs two hex digits after it: "a%2Cb" gives "a,b", while "50%" is refused. SplitUri cuts
// at its separators before it calls this, so an escaped separator stays inside its part.
std::optional<std::string> Unescaped(std::string_view text, std::string& problem) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      plain += text[i];
      continue;
    }
    const auto high = i + 2 < text.size() ? HexDigit(text[i + 1]) : std::nullopt;
    const auto low = i + 2 < text.size() ? HexDigit(text[i + 2]) : std::nullopt;
    if (!high || !low) {
      problem = "a bad %-escape in the URI";
      return std::nullopt;
    }
    plain += static_cast<char>(*high * 16 + *low);
    i += 2;
  }
  return plain;
}

// keyword = value pairs, values bare or in single quotes with \-escapes, as
// libpq reads them.
std::optional<ConnectionWords> SplitPairs(std::string_view text, std::string& problem) {
  ConnectionWords words;
  size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  for (skipBlanks(); i < text.size(); skipBlanks()) {
    std::string key;
    while (i < text.size() && !IsBlank(text[i]) && text[i] != '=') key += text[i++];
    skipBlanks();
    // The key loop stops at a blank, an equals sign or the end, so a bare word such as "host" and
    // a stray "=5" both end here.
    if (key.empty() || i >= text.size() || text[i] != '=') {
      problem = "\"" + key + "\" has no value (write keyword=value)";
      return std::nullopt;
    }
    ++i;
    // Blanks after the equals sign are skipped, so an empty value must be written as ''. In "a=
    // b=c" the key "a" takes the value "b=c".
    skipBlanks();
    std::string value;
    if (i < text.size() && text[i] == '\'') {
      bool closed = false;
      for (++i; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
          value += text[++i];
        } else if (text[i] == '\'') {
          closed = true;
          ++i;
          break;
        } else {
          value += text[i];
        }
      }
      if (!closed) {
        problem = "the value of \"" + key + "\" has no closing quote";
        return std::nullopt;
      }
    } else {
      while (i < text.size() && !IsBlank(text[i])) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i++];
      }
    }
    words.emplace_back(key, value);
  }
  return words;
}

// postgresql://[user[:password]@][host][:port][,...][/dbname][?key=value&...]
std::optional<ConnectionWords> SplitUri(std::string_view text, size_t prefix,
                                        std::string& problem) {
  ConnectionWords words;
  std::string_view rest = text.substr(prefix);
  const size_t queryAt = rest.find('?');
  std::string_view query = queryAt == std::string_view::npos ? "" : rest.substr(queryAt + 1);
  rest = rest.substr(0, queryAt);
  const size_t pathAt = rest.find('/');
  std::string_view path = pathAt == std::string_view::npos ? "" : rest.substr(pathAt + 1);
  std::string_view authority = rest.substr(0, pathAt);

  // The last @ divides the user from the hosts, so an earlier unescaped @ stays in the user part.
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
    std::string_view user = authority.substr(0, at);
    authority = authority.substr(at + 1);
    // The password's text is not carried into the words; the empty value only records that the URI
    // had one.
    if (user.find(':') != std::string_view::npos) words.emplace_back("password", "");
    user = user.substr(0, user.find(':'));
    if (!user.empty()) {
      const auto plain = Unescaped(user, problem);
      if (!plain) return std::nullopt;
      words.emplace_back("user", *plain);
    }
  }
  std::string hosts, ports;
  bool anyPort = false;
  size_t start = 0;
  // Hosts and ports are gathered as two comma lists that stay in step, an entry without a port
  // leaving its place empty: "a:1,b" gives hosts "a,b" and ports "1,". The test is <= so that a
  // trailing comma still yields its last, empty entry.
  while (!authority.empty() && start <= authority.size()) {
    size_t end = authority.find(',', start);
    if (end == std::string_view::npos) end = authority.size();
    std::string_view hostPort = authority.substr(start, end - start);
    std::string_view host = hostPort, port;
    // The colons inside an IPv6 address are not port separators, so the brackets are taken off
    // first: "[::1]:5432" gives "::1" and "5432".
    if (!hostPort.empty() && hostPort.front() == '[') {
      const size_t close = hostPort.find(']');
      if (close == std::string_view::npos) {
        problem = "an IPv6 address without its closing ]";
        return std::nullopt;
      }
      host = hostPort.substr(1, close - 1);
      if (close + 1 < hostPort.size() && hostPort[close + 1] == ':')
        port = hostPort.substr(close + 2);
    } else if (const size_t colon = hostPort.rfind(':'); colon != std::string_view::npos) {
      host = hostPort.substr(0, colon);
      port = hostPort.substr(colon + 1);
    }
    const auto plainHost = Unescaped(host, problem);
    const auto plainPort = Unescaped(port, problem);
    if (!plainHost || !plainPort) return std::nullopt;
    hosts += (start ? "," : "") + *plainHost;
    ports += (start ? "," : "") + *plainPort;
    anyPort = anyPort || !plainPort->empty();
    start = end + 1;
  }
  // A list of nothing but commas names no host, so no word is added and LeadsOverNetwork can still
  // turn to `pghost`.
  if (!hosts.empty() && hosts.find_first_not_of(',') != std::string::npos)
    words.emplace_back("host", hosts);
  if (anyPort) words.emplace_back("port", ports);
  if (!path.empty()) {
    const auto dbname = Unescaped(path, problem);
    if (!dbname) return std::nullopt;
    words.emplace_back("dbname", *dbname);
  }
  // Parameters are appended after the words from the front of the URI, so "host" in the query
  // comes later in the list than the authority's host. An empty piece, as in "a=1&&b=2", has no
  // equals sign and is refused; a single trailing & is not.
  for (size_t from = 0; from < query.size();) {
    size_t end = query.find('&', from);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view pair = query.substr(from, end - from);
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos) {
      problem = "the URI's parameter \"" + std::string(pair) + "\" has no value";
      return std::nullopt;
    }
    const auto key = Unescaped(pair.substr(0, equals), problem);
    const auto value = Unescaped(pair.substr(equals + 1), problem);
    if (!key || !value) return std::nullopt;
    words.emplace_back(*key, *value);
    from = end + 1;
  }
  return words;
}

}  // namespace

std::optional<ConnectionWords> SplitConnection(std::string_view connection, std::string& problem) {
  for (const std::string_view scheme : {"postgresql://", "postgres://"})
    if (connection.substr(0, scheme.size()) == scheme)
      return SplitUri(connection, scheme.size(), problem);
  return SplitPairs(connection, problem);
}

// Every value is quoted, so empty values and those with blanks survive, and SplitPairs reads the
// same value back: it's becomes 'it\'s'. Keys are written as they stand.
std::string JoinConnection(const ConnectionWords& words) {
  std::string joined;
  for (const auto& [key, value] : words) {
    if (!joined.empty()) joined += ' ';
    joined += key + "='";
    for (const char c : value) {
      if (c == '\'' || c == '\\') joined += '\\';
      joined += c;
    }
    joined += '\'';
  }
  return joined;
}

// The last "host" word counts, and one entry that is a network name is enough: "/tmp,db1" gives
// true.
bool LeadsOverNetwork(const ConnectionWords& words, const char* pghost) {
  std::string hosts;
  bool named = false;
  for (const auto& [key, value] : words) {
    // An address is always reached over the network.
    if (key == "hostaddr" && !value.empty()) return true;
    if (key == "host") {
      hosts = value;
      named = true;
    }
  }
  // A "host" word that is present but empty still keeps `pghost` from being used.
  if (!named && pghost) hosts = pghost;
  size_t start = 0;
  while (start <= hosts.size()) {
    size_t end = hosts.find(',', start);
    if (end == std::string::npos) end = hosts.size();
    const std::string host = hosts.substr(start, end - start);
    // A path or an abstract socket is on this PC; so is an empty entry.
    if (!host.empty() && host.front() != '/' && host.front() != '@') return true;
    start = end + 1;
  }
  return false;
}

// A mode in the words comes first, then a `pgsslmode` that is not empty. With neither, a network
// connection gets "verify-full", and one that stays on this PC gets an empty string, meaning no
// mode was chosen.
std::string ChosenSslMode(const ConnectionWords& words, const char* pghost, const char* pgsslmode) {
  for (const auto& [key, value] : words)
    if (key == "sslmode") return value;
  if (pgsslmode && *pgsslmode) return pgsslmode;
  return LeadsOverNetwork(words, pghost) ? "verify-full" : "";
}

}  // namespace dialset
