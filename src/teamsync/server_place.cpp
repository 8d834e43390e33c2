// Where the team's server is: the environment or the working folder's file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "model/plain_file.h"
#include "teamsync/connection_words.h"
#include "teamsync/team_sync.h"

namespace dialset {

namespace {

constexpr std::size_t kLongestConnection = 1024;

// Why `text` cannot name the server; empty when it can.
std::string ConnectionProblem(const std::string& text) {
  if (text.size() > kLongestConnection)
    return "is longer than " + std::to_string(kLongestConnection) + " characters";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\n' || byte == '\r') return "holds more than one line";
    if (byte < 0x20 || byte >= 0x7f) return "holds a character that is not printable ASCII";
  }
  std::string problem;
  const std::optional<ConnectionWords> words = SplitConnection(text, problem);
  if (!words) return "cannot be read: " + problem;
  for (const auto& [key, value] : *words) {
    std::string lower;
    for (const char c : key) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == "password")
      return "holds a password: keep it in ~/.pgpass or use the server's peer or certificate "
             "login";
    if (key.empty() || key.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") != std::string::npos)
      return "holds the unknown keyword \"" + key + "\"";
    // The driver takes its options separated by ';'.
    if (value.find(';') != std::string::npos) return "holds a ';' in the value of \"" + key + "\"";
  }
  return {};
}

// The text as a person wrote it: a byte order mark and the line's end dropped.
std::string Trimmed(std::string text) {
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  size_t first = text.find_first_not_of(" \t");
  return first == std::string::npos ? std::string{} : text.substr(first);
}

// Whoever may write the file decides where this PC's events go, as ssh
// asks of its own files: ours (or root's), and written by nobody else.
std::string OwnershipProblem(const std::filesystem::path& file) {
  struct stat about {};
  if (::lstat(file.c_str(), &about) != 0) return "it cannot be examined";
  if (about.st_uid != ::geteuid() && about.st_uid != 0) return "it belongs to another account";
  if ((about.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return "other accounts may change it (chmod go-w " + file.filename().string() + ")";
  return {};
}

}  // namespace

std::optional<HistoryServerPlace> FindHistoryServer(const std::filesystem::path& folder,
                                                    std::string& problem) {
  problem.clear();
  HistoryServerPlace place;
  if (const char* variable = std::getenv(kHistoryServerVariable); variable && *variable) {
    place = {Trimmed(variable), kHistoryServerVariable};
  } else {
    const std::filesystem::path file = folder / kHistoryServerFileName;
    const PlainFileRead read = ReadPlainFile(file, kLongestConnection + 16);
    if (read.state == PlainFileState::Missing) return std::nullopt;
    if (read.state != PlainFileState::Read) {
      problem = file.string() + " is not used: " + read.reason;
      return std::nullopt;
    }
    if (const std::string why = OwnershipProblem(file); !why.empty()) {
      problem = file.string() + " is not used: " + why;
      return std::nullopt;
    }
    place = {Trimmed(read.bytes), file.string()};
  }
  if (place.connection.empty()) return std::nullopt;
  if (const std::string why = ConnectionProblem(place.connection); !why.empty()) {
    problem = place.from + " is not used: it " + why;
    return std::nullopt;
  }
  return place;
}

}  // namespace dialset
