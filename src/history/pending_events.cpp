/*
 * Keeps events in an append-only journal, one compact JSON object a line, and later hands them
 * back as rows. AppendPendingEvent writes and flushes one line; TakePendingEvents renames the
 * journal to a name ending in its process id, then parses and checks the lines of the files it
 * took. The caller ends the round with ForgetPendingEvents or GiveBackPendingEvents, since taken
 * files stay on disk until then. If a run ends in between, a later TakePendingEvents picks up its
 * files once that process is gone. Programs sharing the folder coordinate only through these file
 * names.
 */
#include "history/pending_events.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "history/event_row_checks.h"
#include "model/plain_file.h"

namespace dialset {

namespace {

namespace fs = std::filesystem;

// Far more events than a PC makes while its history cannot be written.
constexpr size_t kLargestJournal = 32u << 20;
// The taker's process id follows this mark, and ProcessGone reads it back.
constexpr const char* kTakenMark = ".taken-";

QString Hex(const std::string& bytes) {
  return QString::fromLatin1(
      QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex());
}

// QByteArray::fromHex skips characters that are not hex digits, so "4x1y" would pass as the single
// byte 41; the length and each character are therefore checked first. An empty string is valid and
// gives no bytes.
std::optional<std::string> FromHex(const QJsonValue& value) {
  if (!value.isString()) return std::nullopt;
  const QByteArray hex = value.toString().toLatin1();
  if (hex.size() % 2 != 0) return std::nullopt;
  for (const char c : hex)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return QByteArray::fromHex(hex).toStdString();
}

QJsonArray HexList(const std::vector<std::string>& records) {
  QJsonArray list;
  for (const std::string& record : records) list.append(Hex(record));
  return list;
}

// Fields that may hold any byte are written as hex, since JSON text must be Unicode: the bytes 41
// E9 become "41e9". Compact JSON escapes line breaks inside strings, so the newline added at the
// end is the only one and can separate the records.
std::string Line(const EventRow& row) {
  QJsonObject o;
  o["uuid"] = QString::fromStdString(row.uuid);
  o["pc"] = QString::fromStdString(row.pc);
  o["technician"] = QString::fromStdString(row.technician);
  o["time_utc"] = QString::fromStdString(row.timeUtc);
  o["time_local"] = QString::fromStdString(row.timeLocal);
  o["command"] = QString::fromStdString(row.command);
  o["port"] = row.port;
  o["port_target"] = QString::fromStdString(row.portTarget);
  o["unit_version"] = Hex(row.unitVersion);
  o["facility"] = Hex(row.facility);
  o["room"] = Hex(row.room);
  o["serial"] = Hex(row.serial);
  o["sent_count"] = row.sentCount;
  o["outcome"] = QString::fromStdString(row.outcome);
  o["outcome_text"] = Hex(row.outcomeText);
  o["messages"] = Hex(row.messages);
  o["plan_uuid"] = QString::fromStdString(row.planUuid);
  o["plan_row"] = row.planRow;
  o["received"] = HexList(row.received);
  o["sent"] = HexList(row.sent);
  return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

// One line of the journal as an event; nothing when it is not one.
std::optional<EventRow> RowOfLine(const std::string& line) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  EventRow row;
  // An absent key gives an undefined value, which fails the type check, so a missing field is
  // refused like one of the wrong type.
  const auto text = [&](const char* key, std::string& into) {
    if (!o[key].isString()) return false;
    into = o[key].toString().toStdString();
    return true;
  };
  const auto bytes = [&](const char* key, std::string& into) {
    auto value = FromHex(o[key]);
    if (value) into = std::move(*value);
    return value.has_value();
  };
  const auto number = [&](const char* key, int& into) {
    if (!o[key].isDouble()) return false;
    // A number with a fraction, or one outside the range of int, becomes -1 here and does not fail
    // the line.
    into = o[key].toInt(-1);
    return true;
  };
  const auto records = [&](const char* key, std::vector<std::string>& into) {
    if (!o[key].isArray()) return false;
    for (const QJsonValue& value : o[key].toArray()) {
      auto record = FromHex(value);
      // One bad record refuses the whole line; those already added go away with the row.
      if (!record) return false;
      into.push_back(std::move(*record));
    }
    return true;
  };
  // Every field is required and extra keys are ignored. Demanding a new key here would refuse the
  // lines already written without it.
  if (!(text("uuid", row.uuid) && text("pc", row.pc) && text("technician", row.technician) &&
        text("time_utc", row.timeUtc) && text("time_local", row.timeLocal) &&
        text("command", row.command) && number("port", row.port) &&
        text("port_target", row.portTarget) && bytes("unit_version", row.unitVersion) &&
        bytes("facility", row.facility) && bytes("room", row.room) && bytes("serial", row.serial) &&
        number("sent_count", row.sentCount) && text("outcome", row.outcome) &&
        bytes("outcome_text", row.outcomeText) && bytes("messages", row.messages) &&
        text("plan_uuid", row.planUuid) && number("plan_row", row.planRow) &&
        records("received", row.received) && records("sent", row.sent)))
    return std::nullopt;
  return row;
}

bool ProcessGone(const std::string& pidText) {
  char* end = nullptr;
  const long pid = std::strtol(pidText.c_str(), &end, 10);
  // kill takes zero and negative numbers as process groups, so they must not reach it. They count
  // as gone, as does a suffix that does not start with a number, and the file is then taken.
  if (end == pidText.c_str() || pid <= 0) return true;
  // Signal 0 sends nothing and only tests whether the process exists. EPERM means it runs under
  // another user, so ESRCH alone counts as gone.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::optional<std::string> AppendPendingEvent(const fs::path& folder, const EventRow& row) {
  const fs::path file = folder / kPendingEventsFileName;
  // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK makes a FIFO without a reader fail at
  // once instead of waiting for one. Other kinds of file that do open are refused by the fstat
  // below.
  const int fd = ::open(file.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot open " + file.string() + ": " + std::strerror(errno);
  struct stat st {};
  std::optional<std::string> why;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = file.string() + " is not a plain file";
  } else {
    ::fchmod(fd, 0600);
    const std::string line = Line(row);
    const off_t before = st.st_size;
    size_t done = 0;
    // A write may take only a part: after 300 of 500 bytes the next call starts at byte 300 with
    // 200 left. A call broken off by a signal is repeated.
    while (done < line.size()) {
      const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        why = "cannot write " + file.string() + ": " + std::strerror(errno);
        break;
      }
      done += static_cast<size_t>(n);
    }
    // Bytes still in the system's cache can be lost with the power, so a failed flush counts as a
    // failed write and is undone the same way.
    if (!why && ::fsync(fd) != 0)
      why = "cannot write " + file.string() + ": " + std::strerror(errno);
    // A line cut off (a full disk) would spoil the line after it.
    if (why && ::ftruncate(fd, before) != 0) *why += " (a part of the line stays in it)";
  }
  ::close(fd);
  return why;
}

PendingEvents TakePendingEvents(const fs::path& folder) {
  PendingEvents pending;
  std::error_code error;
  // Journals taken by a program that ended before it kept them.
  const std::string prefix = std::string(kPendingEventsFileName) + kTakenMark;
  // With an error code, a folder that cannot be opened gives an empty loop instead of an
  // exception. The scan comes before the rename below, so the file this call makes is not listed
  // twice.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // A name ending in ".taken-4711" yields "4711"; while process 4711 runs, its file is left to
    // it.
    if (name.starts_with(prefix) && ProcessGone(name.substr(prefix.size())))
      pending.taken.push_back(entry.path());
  }
  const fs::path journal = folder / kPendingEventsFileName;
  // symlink_status looks at the name itself, so a link counts as present even when its target is
  // missing.
  if (fs::exists(fs::symlink_status(journal, error))) {
    const fs::path taken = folder / (prefix + std::to_string(::getpid()));
    // A rename takes the name away in one step: what others append after
    // it goes to a new journal, and no two programs take the same one.
    if (::rename(journal.c_str(), taken.c_str()) == 0) pending.taken.push_back(taken);
  }
  for (const fs::path& file : pending.taken) {
    const PlainFileRead read = ReadPlainFile(file, kLargestJournal);
    if (read.state != PlainFileState::Read) {
      pending.refused.push_back(
          file.string() + ": " +
          (read.reason.empty() ? std::string("cannot be read") : read.reason));
      continue;
    }
    size_t start = 0;
    int number = 0;
    while (start < read.bytes.size()) {
      size_t end = read.bytes.find('\n', start);
      if (end == std::string::npos) end = read.bytes.size();
      const std::string line = read.bytes.substr(start, end - start);
      start = end + 1;
      ++number;
      if (line.empty()) continue;
      const std::optional<EventRow> row = RowOfLine(line);
      // An empty reason means the row is accepted; a refused line does not hold back the lines
      // after it.
      std::string why = row ? EventRowProblem(*row) : "not an event";
      if (!why.empty()) {
        pending.refused.push_back(file.string() + ", line " + std::to_string(number) + ": " + why);
        continue;
      }
      pending.rows.push_back(*row);
    }
  }
  return pending;
}

void ForgetPendingEvents(const PendingEvents& pending) {
  // The error code keeps remove from throwing, and a file already gone is no error.
  std::error_code error;
  for (const fs::path& file : pending.taken) fs::remove(file, error);
}

void GiveBackPendingEvents(const fs::path& folder, const PendingEvents& pending) {
  // AppendPendingEvent returns a reason on failure and nothing on success, hence the return on a
  // value. The rows are flushed to the journal before the taken files go, so they are on disk
  // throughout.
  for (const EventRow& row : pending.rows)
    if (AppendPendingEvent(folder, row)) return;  // the taken files stay, for a later run
  ForgetPendingEvents(pending);
}

}  // namespace dialset
