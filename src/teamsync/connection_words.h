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

}  // namespace dialset
