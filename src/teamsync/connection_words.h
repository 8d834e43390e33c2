#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dialset {

// A libpq connection string ("host=db dbname=history") or URI
// ("postgresql://user@db:5432/history?sslmode=require") taken apart into its
// keywords and values, in order, so that they can be checked (no password)
// and handed to the driver one by one.
using ConnectionWords = std::vector<std::pair<std::string, std::string>>;

// The words of `connection`, or nothing with `problem` set when it cannot be
// read: an unclosed quote, a keyword without a value, a bad %-escape.
std::optional<ConnectionWords> SplitConnection(std::string_view connection, std::string& problem);

// The words written back as a connection string libpq reads, each value
// quoted.
std::string JoinConnection(const ConnectionWords& words);

// Whether the words lead over the network (a TCP host or address) rather
// than to a Unix socket on this PC. `pghost` is the PGHOST variable, used
// when the words name no host; libpq's default is a socket.
bool LeadsOverNetwork(const ConnectionWords& words, const char* pghost);

// The sslmode the connection uses: the one written (in the words, else
// PGSSLMODE), else "verify-full" over the network, else empty (a socket
// needs none).
std::string ChosenSslMode(const ConnectionWords& words, const char* pghost, const char* pgsslmode);

}  // namespace dialset
