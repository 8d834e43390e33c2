/*
 * Parses and runs the console's history commands: syncing this PC's history with the team's
 * server, listing it, and setting the server up. Arguments become either a HistoryArguments or an
 * error text, and the action in it picks the path. Sync and set-up end early when no server place
 * is found, while listing and the sync after another command carry on without one. Results go to
 * `out` and complaints to `err`; the reports that come back are turned into lines and exit codes
 * here.
 */
#include "cli/history_commands.h"

#include <QString>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>

#include "cli/cli_arguments.h"
#include "history/event_words.h"
#include "history/history_store.h"
#include "history/unit_text.h"
#include "model/console_text.h"
#include "model/duration_words.h"
#include "teamsync/server_init.h"
#include "teamsync/team_sync.h"

namespace dialset {

namespace {

using namespace std::chrono_literals;

// A sync on its own command may take its time; one after a read or a store
// only a few seconds.
constexpr std::chrono::milliseconds kSyncBudget = 120s;
constexpr std::chrono::milliseconds kAfterCommandBudget = 3s;
constexpr std::chrono::milliseconds kListSyncBudget = 5s;
constexpr std::chrono::milliseconds kInitBudget = 30s;

// Text and line end go out in one call and are flushed at once, so lines written to `out` and
// `err` in turn keep their order when both lead to the same terminal.
void Line(std::FILE* file, const std::string& text) {
  std::fputs((text + "\n").c_str(), file);
  std::fflush(file);
}

// A JSON string of pure printable ASCII: every other character as \uXXXX,
// so that nothing in it can drive a terminal. The unit's bytes go in as
// Latin-1, one character a byte ("\u00e9" is the byte E9).
std::string Json(const QString& text) {
  std::string json = "\"";
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == '"' || u == '\\') {
      json += '\\';
      json += static_cast<char>(u);
    } else if (u >= 0x20 && u < 0x7f) {
      json += static_cast<char>(u);
    } else {
      // A unit has 16 bits and so at most four hex digits: backslash, u, four digits and the
      // closing null take 7 of the 8 bytes.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(u));
      json += escaped;
    }
  }
  return json + "\"";
}
// For values kept as the unit's raw bytes; text that belongs to the PC goes through JsonPcText
// instead, since the two are decoded differently before the same escaping.
std::string JsonBytes(const std::string& bytes) {
  return Json(UnitText(bytes));
}
std::string JsonPcText(const std::string& text) {
  return Json(PcText(text));
}
// `bytes` chooses the decoding for the whole list. An empty list gives "[]", and the comma goes in
// front of each item but the first, so none trails.
std::string JsonList(const std::vector<std::string>& items, bool bytes) {
  std::string json = "[";
  for (size_t i = 0; i < items.size(); ++i)
    json += (i ? ", " : "") + (bytes ? JsonBytes(items[i]) : JsonPcText(items[i]));
  return json + "]";
}

// Builds one object without a line end or a comma after it, as the caller places those between
// events. The event's records must have been loaded before, or the lists at the end do not show
// them.
std::string EventJson(const StoredEvent& e) {
  const DeviceEvent& d = e.event;
  std::string json = "  {";
  // `value` must already be JSON, quoted and escaped where it is a text, because it is inserted as
  // it stands; so is `name`. Only the final field passes `last`, which leaves out the comma, so a
  // field added after it has to take that flag over.
  const auto field = [&](const char* name, const std::string& value, bool last = false) {
    json += std::string("\"") + name + "\": " + value + (last ? "" : ", ");
  };
  field("uuid", JsonPcText(e.uuid));
  field("pc", JsonPcText(e.pc));
  field("technician", JsonPcText(e.technician));
  // The server's word for who sent a team event (its login) and when it
  // arrived there; empty for an event made here.
  field("sent_by", JsonPcText(e.sentBy));
  field("arrived_utc", JsonBytes(e.arrivedUtc));
  field("origin", e.origin == EventOrigin::Team ? "\"team\"" : "\"here\"");
  // A team event came from the server and so counts as synced whatever its own flag says; for an
  // event made here the flag decides.
  field("synced", e.origin == EventOrigin::Team || e.synced ? "true" : "false");
  field("time_utc", JsonBytes(e.timeUtc));
  field("time_local", JsonBytes(e.timeLocal));
  field("command", JsonPcText(CommandWord(d.command)));
  field("outcome", JsonPcText(OutcomeWord(d.outcome)));
  field("outcome_text", JsonBytes(d.outcomeText));
  field("port", std::to_string(d.port));
  field("port_target", JsonPcText(d.portTarget));
  field("unit_version", JsonBytes(d.unitVersion));
  field("facility", JsonBytes(e.facility));
  field("room", JsonBytes(e.room));
  field("serial", JsonBytes(e.serial));
  field("sent_count", std::to_string(d.sentCount));
  field("plan_uuid", JsonBytes(d.planUuid));
  field("plan_row", std::to_string(d.planRow));
  field("messages", JsonList(d.messages, true));
  field("received", JsonList(d.received, true));
  field("sent", JsonList(d.sent, true), true);
  return json + "}";
}

// One event as tab-separated columns for the plain listing. ConsoleText is applied to each field
// by itself and the tabs are added outside it. A missing technician or sender shows as "-",
// whereas an empty facility, room or serial leaves its column empty.
std::string EventLine(const StoredEvent& e) {
  const std::string fields[] = {e.timeUtc, CommandWord(e.event.command),
                                OutcomeWord(e.event.outcome), e.facility, e.room, e.serial, e.pc,
                                e.technician.empty() ? "-" : e.technician,
                                e.origin == EventOrigin::Team ? "team" : "here", e.uuid,
                                // Added last, so the columns before keep their places.
                                e.sentBy.empty() ? "-" : e.sentBy};
  std::string line;
  for (const std::string& f : fields) line += (line.empty() ? "" : "\t") + ConsoleText(f);
  return line;
}

// Being done is not enough for a good exit code: a sync that ended as Done with 3 events still
// waiting gives kExitFailed, and only 0 waiting gives kExitDone. A sync that was stopped counts
// like a server that could not be reached.
int SyncExit(const SyncReport& report) {
  switch (report.result) {
    case SyncResult::Done:
      return report.waiting == 0 ? kExitDone : kExitFailed;
    case SyncResult::Unreachable:
    case SyncResult::Stopped:
      return kExitLinkFailure;
    case SyncResult::Refused:
    case SyncResult::LocalFailed:
      return kExitFailed;
  }
  return kExitFailed;
}

std::string Counts(const SyncReport& report) {
  return std::to_string(report.sent) + " sent, " + std::to_string(report.taken) + " taken, " +
         std::to_string(report.waiting) + " waiting";
}

// What else a sync has to say: a cursor started again, events held back by
// a transaction open on the server, the team's events this PC refused.
std::vector<std::string> SyncNotes(const SyncReport& report) {
  // The notes are plain text in a fixed order: restart, held-back events, refused events. They
  // still hold words from the server, so the caller passes each through ConsoleText before
  // printing it.
  std::vector<std::string> notes;
  if (!report.restarted.empty()) notes.push_back(report.restarted);
  if (report.heldBack > 0)
    notes.push_back(std::to_string(report.heldBack) +
                    (report.heldBack == 1 ? " event is" : " events are") +
                    " held back by a transaction open on the server for " +
                    DurationWords(report.heldBackSeconds) +
                    "; they are taken once it ends (its administrator may end it)");
  // The first ones in full; a server full of forgeries does not flood the
  // terminal.
  constexpr size_t kListed = 20;
  for (size_t i = 0; i < report.refused.size() && i < kListed; ++i) {
    const RefusedEvent& refused = report.refused[i];
    notes.push_back("refused " + refused.uuid + " sent by " + refused.sentBy + ": " +
                    refused.reason + " (by release " + refused.release + ", " + refused.refusedUtc +
                    "; a later release tries it again)");
  }
  // With 23 refused events the loop above lists 20 and this line tells of the 3 left; with exactly
  // 20 it is not added.
  if (report.refused.size() > kListed)
    notes.push_back("and " + std::to_string(report.refused.size() - kListed) +
                    " more refused events (table sync_refused of dialset-history.sqlite)");
  return notes;
}

// The team's server, or the exit code when there is none to use.
std::optional<HistoryServerPlace> ServerOrExit(const std::filesystem::path& folder, std::FILE* err,
                                               const char* command, int& code) {
  // An empty `problem` after a failed search means that no server is named at all; a filled one
  // says why the named one cannot be used. Both end in kExitUsage, and the message is already
  // written when the caller gets nothing back. `code` is touched only in that case.
  std::string problem;
  std::optional<HistoryServerPlace> place = FindHistoryServer(folder, problem);
  if (!place) {
    Line(err, std::string("dialset-cli: history ") + command + ": " +
                  (problem.empty() ? "no team server is named: write its connection into the "
                                     "file HistoryServer or set DIALSET_HISTORY_SERVER"
                                   : ConsoleText(problem)));
    code = kExitUsage;
  }
  return place;
}

int Sync(const std::filesystem::path& folder, std::FILE* out, std::FILE* err) {
  int code = kExitDone;
  const auto place = ServerOrExit(folder, err, "sync", code);
  if (!place) return code;
  const SyncReport report = SyncOnce(folder, *place, kSyncBudget);
  // The counts are printed whatever the result was, as part of the events may have gone over
  // before a failure. Reasons and notes go to `err`, which leaves `out` with this single line.
  Line(out, Counts(report));
  if (!report.why.empty()) Line(err, "dialset-cli: history sync: " + ConsoleText(report.why));
  for (const std::string& note : SyncNotes(report))
    Line(err, "dialset-cli: history sync: " + ConsoleText(note));
  return SyncExit(report);
}

int InitServerCommand(const std::filesystem::path& folder, std::FILE* out, std::FILE* err) {
  int code = kExitDone;
  const auto place = ServerOrExit(folder, err, "init-server", code);
  if (!place) return code;
  const InitReport report = InitServer(*place, kInitBudget);
  const std::string version = " (version " + std::to_string(report.version) + ")";
  // The three good results differ only in their sentence and all exit with kExitDone, so running
  // the command again on a finished server is a success too. A refusal leaves the switch for the
  // common failure lines below it.
  switch (report.result) {
    case InitResult::Made:
      Line(out, "The team's history was made on the server" + version + ".");
      return kExitDone;
    case InitResult::Upgraded:
      Line(out, "The team's history on the server was brought up to date" + version + ".");
      return kExitDone;
    case InitResult::UpToDate:
      Line(out, "The team's history on the server is up to date" + version + ".");
      return kExitDone;
    case InitResult::Unreachable:
      Line(err, "dialset-cli: history init-server: " + ConsoleText(report.why));
      return kExitLinkFailure;
    case InitResult::Refused:
      break;
  }
  Line(err, "dialset-cli: history init-server: " + ConsoleText(report.why));
  return kExitFailed;
}

int List(const HistoryArguments& args, const std::filesystem::path& folder, std::FILE* out,
         std::FILE* err) {
  // The list comes from the local file, which holds the team's events once
  // synced: a short sync first brings it up to date when the server answers.
  std::string problem;
  // Neither a failed sync nor an unusable server setting stops the listing or changes its exit
  // code: each is told on `err` and the local file is listed all the same. With no server named,
  // nothing is said.
  if (const auto place = FindHistoryServer(folder, problem)) {
    const SyncReport report = SyncOnce(folder, *place, kListSyncBudget);
    if (report.result != SyncResult::Done)
      Line(err, "dialset-cli: history list: the team's server was not reached (" +
                    ConsoleText(report.why) + "); listing this PC's file as it is");
  } else if (!problem.empty()) {
    Line(err, "dialset-cli: history list: " + ConsoleText(problem));
  }
  // A page of events at a time, each event's records read only for the
  // JSON that shows them: a history of years is listed as it is read, in
  // the memory of one page.
  constexpr int kPage = 500;
  // Opened after the sync, so that the pages read from it include the events the sync has just
  // taken.
  HistoryStore store(folder);
  const EventFilter filter{args.facility, args.room, args.serial, false};
  // Empty for the first page; afterwards it holds the place where the next page starts. The loop
  // ends when a page names no next place, so even an empty history is asked for one page.
  std::optional<PagePlace> after;
  bool any = false;
  if (args.json) std::fputs("[", out);
  do {
    EventPage page = store.EventsPage(filter, after, kPage);
    // Checked before any event of the page is printed: a page that was not read whole ends the
    // command with kExitFailed instead of passing for a complete list.
    if (!store.LastReadWhole()) {
      Line(err, "dialset-cli: history list: " + ConsoleText(store.Problem()));
      return kExitFailed;
    }
    for (StoredEvent& e : page.events) {
      if (!args.json) {
        Line(out, EventLine(e));
        continue;
      }
      // Fills the records into `e` itself, which is why the loop takes the events by non-const
      // reference. The plain listing never gets here and is spared the extra reading.
      if (!store.LoadRecords(e)) {
        Line(err, "dialset-cli: history list: " + ConsoleText(store.Problem()));
        return kExitFailed;
      }
      // The separator is written before an event, since it is not known yet whether another
      // follows. Two events give "[", a line break, the first object, a comma and line break, and
      // the second object.
      std::fputs((any ? ",\n" : "\n"), out);
      std::fputs(EventJson(e).c_str(), out);
      any = true;
    }
    after = page.next;
  } while (after);
  // After at least one event the bracket goes on a line of its own; with none the output is just
  // "[]".
  if (args.json) Line(out, any ? "\n]" : "]");
  return kExitDone;
}

}  // namespace

// Expects the action in argv[1] and its options from argv[2] on; argv[0] is not looked at. On an
// error the text comes back without the program's name, for the caller to print.
std::variant<HistoryArguments, std::string> ParseHistoryArguments(int argc,
                                                                  const char* const* argv) {
  HistoryArguments args;
  if (argc < 2) return std::string("history needs sync, list or init-server");
  const std::string_view action = argv[1];
  if (action == "sync")
    args.action = HistoryArguments::Action::Sync;
  else if (action == "list")
    args.action = HistoryArguments::Action::List;
  else if (action == "init-server")
    args.action = HistoryArguments::Action::InitServer;
  else
    return "unknown history command \"" + ConsoleText(action) + "\": sync, list or init-server";
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool list = args.action == HistoryArguments::Action::List;
    // Points at the member that the option fills, or is null when the argument is not one of the
    // three text options. Their value is the next argument, whatever it looks like, and a repeated
    // option keeps the last value.
    std::string* text = arg == "--facility" ? &args.facility
                        : arg == "--room"   ? &args.room
                        : arg == "--serial" ? &args.serial
                                            : nullptr;
    if (text && list) {
      if (i + 1 >= argc) return std::string(arg) + " needs a value";
      *text = argv[++i];
    } else if (arg == "--json" && list) {
      args.json = true;
    } else {
      // Options of the listing also end here when given to another action: "sync --json" is
      // answered with: history sync takes no "--json". The action is one of the three known words
      // by now, so only the argument needs ConsoleText.
      return "history " + std::string(action) + " takes no \"" + ConsoleText(arg) + "\"";
    }
  }
  return args;
}

int RunHistory(const HistoryArguments& args, const std::filesystem::path& folder, std::FILE* out,
               std::FILE* err) {
  switch (args.action) {
    case HistoryArguments::Action::Sync:
      return Sync(folder, out, err);
    case HistoryArguments::Action::InitServer:
      return InitServerCommand(folder, out, err);
    case HistoryArguments::Action::List:
      break;
  }
  return List(args, folder, out, err);
}

// Returns nothing, so the outcome of this sync cannot alter the exit code of the read or store
// before it. It is silent when no server is named and when everything was sent.
void SyncAfterCommand(const std::filesystem::path& folder, std::FILE* err) {
  std::string problem;
  const auto place = FindHistoryServer(folder, problem);
  if (!place) {
    if (!problem.empty()) Line(err, "dialset-cli: history: " + ConsoleText(problem));
    return;
  }
  const SyncReport report = SyncOnce(folder, *place, kAfterCommandBudget);
  // A sync can end as Done and still leave events waiting, so both conditions are asked; the
  // reason in brackets appears only if the report gives one.
  if (report.result != SyncResult::Done || report.waiting > 0)
    Line(err, "dialset-cli: history: " + std::to_string(report.waiting) +
                  " events wait for the team's server" +
                  (report.why.empty() ? "" : " (" + ConsoleText(report.why) + ")"));
}

const char* HistoryHelpText() {
  return R"(  dialset-cli history sync
      Sends this PC's events that wait to the team's server and takes the
      other PCs' events into dialset-history.sqlite. Prints "N sent, N taken,
      N waiting". On stderr it also tells when the team's events were taken
      from the beginning again (another server, or one restored from a
      dump), how long a transaction open on the server has held events back,
      and every team event this PC refused, with the login that sent it.
  dialset-cli history list [--facility F] [--room R] [--serial S] [--json]
      Lists the events of dialset-history.sqlite, this PC's and the team's,
      newest first (after a short sync when a server is named). Each text
      matches when the field contains it, case ignored. --json prints every
      field and record, each character outside printable ASCII as \uXXXX
      (the unit's bytes as \u00XX). A team event's last column (sent_by in
      JSON) is the server's login that sent it ("-" for this PC's).
  dialset-cli history init-server
      Makes the team's history on the server (run once by an administrator;
      running it again changes nothing). A server made by an older DialSet
      is brought up to date (version 2 adds the server's own checks).
The team's server is named by DIALSET_HISTORY_SERVER or, when that is not
set, by the file HistoryServer in the working folder: one line, a libpq
connection string or URI, never with a password (use ~/.pgpass). When one is
named, read and store also try one sync of a few seconds before they exit.
Over a network the link is TLS with the server's certificate and name
checked (sslmode=verify-full) unless the connection or PGSSLMODE says
otherwise; a Unix socket needs none.
history sync exits 0 when nothing is left to send, 4 when the server cannot
be reached, 1 when it refuses us or the local file fails; history commands
exit 2 when no server is named or its file or variable cannot be used.
)";
}

}  // namespace dialset
