#include "cli/ward_commands.h"

#include <QJsonArray>
#include <QJsonObject>

#include "cli/console_screen.h"
#include "cli/device_session.h"
#include "cli/plan_commands.h"
#include "history/history_store.h"
#include "history/unit_text.h"
#include "model/console_text.h"
#include "model/technician.h"
#include "plan/config_json.h"
#include "plan/plan_ledger.h"
#include "wardreport/ward_lines.h"
#include "wardreport/ward_report.h"

namespace dialset {

namespace {

namespace fs = std::filesystem;

// The plan read and checked, its state opened in the folder's history; what
// went wrong told on the console.
class OpenWard {
 public:
  OpenWard(const CliArguments& args, const fs::path& folder, ConsoleScreen& screen)
      : plan_(LoadCheckedPlan(folder, args.file, args.templateName, screen)), history_(folder) {
    if (!plan_) {
      code_ = kExitUsage;
      return;
    }
    ledger_.emplace(history_, *plan_);
    if (!ledger_->Open(args.run)) {
      screen.Say("the plan's state cannot be read from the history: " + ledger_->Problem());
      code_ = kExitFailed;
    }
  }

  // The exit code when the ward could not be opened; 0 when it is open.
  int Code() const { return code_; }
  const Plan& plan() const { return *plan_; }
  PlanLedger& ledger() { return *ledger_; }
  HistoryStore& history() { return history_; }

 private:
  std::optional<Plan> plan_;
  HistoryStore history_;
  std::optional<PlanLedger> ledger_;
  int code_ = kExitDone;
};

std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Who stored a row, as far as its event tells: the technician and the PC it
// claims, and the server's login for an event of another PC.
std::string WhoText(const PlanReportLine& line) {
  std::string who;
  const auto add = [&who](const std::string& label, const std::string& value) {
    if (value.empty()) return;
    who += (who.empty() ? "" : ", ") + label + " " + value;
  };
  add("technician", line.technician);
  add("PC", line.pc);
  add("sent by", line.sentBy);
  return who;
}

std::string StateText(const RowStatus& row) {
  switch (row.state) {
    case RowState::Verified:
      return "verified " + LocalTimeText(row.changedUtc) + " event " + row.eventUuid;
    case RowState::Failed:
      return "failed: " + row.reason;
    case RowState::Waiting:
    case RowState::Skipped:
      break;
  }
  return RowStateWord(row.state);
}

// One line a row: row, room, serial number, state, who stored it. Every text
// from the plan or the history escaped.
std::string StatusLine(const PlanReportLine& line) {
  const RowStatus& row = line.row;
  std::string text = std::to_string(row.number) + "\troom " + ConsoleText(row.room) + "\tserial " +
                     ConsoleText(row.serial) + "\t" + ConsoleText(StateText(row));
  if (const std::string who = WhoText(line); !who.empty()) text += "\t" + ConsoleText(who);
  return text + "\n";
}

// The single-byte texts of the plan and the unit as Latin-1, one character a
// byte, as the configuration's JSON has them.
QString Unit(const std::string& bytes) {
  return UnitText(bytes);
}

QJsonObject StatusJson(const Plan& plan, int run, const std::vector<PlanReportLine>& lines) {
  QJsonArray rows;
  int verified = 0;
  for (const PlanReportLine& line : lines) {
    const RowStatus& row = line.row;
    verified += row.state == RowState::Verified;
    QJsonObject json{{"row", row.number},
                     {"room", Unit(row.room)},
                     {"serial", Unit(row.serial)},
                     {"state", PcText(RowStateWord(row.state))}};
    if (row.state != RowState::Waiting) json.insert("timeUtc", PcText(row.changedUtc));
    if (!row.eventUuid.empty()) json.insert("event", PcText(row.eventUuid));
    if (row.state == RowState::Failed) json.insert("why", Unit(row.reason));
    if (!line.technician.empty()) json.insert("technician", PcText(line.technician));
    if (!line.pc.empty()) json.insert("pc", PcText(line.pc));
    if (!line.sentBy.empty()) json.insert("sentBy", PcText(line.sentBy));
    rows.append(json);
  }
  return QJsonObject{{"plan", PcText(plan.name)},
                     {"run", run},
                     {"rooms", static_cast<int>(lines.size())},
                     {"verified", verified},
                     {"rows", rows}};
}

}  // namespace

int PlanStatus(const CliArguments& args, const fs::path& folder, std::FILE* out, std::FILE* err,
               bool terminal) {
  ConsoleScreen screen(err, terminal);
  OpenWard ward(args, folder, screen);
  if (ward.Code() != kExitDone) return ward.Code();
  const std::vector<PlanReportLine> lines = ward.ledger().ReportLines();
  int verified = 0;
  for (const PlanReportLine& line : lines) verified += line.row.state == RowState::Verified;
  if (args.json) {
    Print(out, JsonText(StatusJson(ward.plan(), ward.ledger().RunNumber(), lines)));
  } else {
    for (const PlanReportLine& line : lines) Print(out, StatusLine(line));
  }
  const int run = ward.ledger().RunNumber();
  screen.Say(ward.plan().name + (run > 1 ? " (run " + std::to_string(run) + ")" : std::string()) +
             ": " + std::to_string(verified) + " of " +
             Count(static_cast<int>(lines.size()), "room", "rooms") + " verified");
  return verified == static_cast<int>(lines.size()) ? kExitDone : kExitFailed;
}

int PlanReport(const CliArguments& args, const fs::path& folder, std::FILE* err, bool terminal) {
  ConsoleScreen screen(err, terminal);
  OpenWard ward(args, folder, screen);
  if (ward.Code() != kExitDone) return ward.Code();
  // The technician kept in the folder, as on every event; nobody is asked.
  const WardReport report =
      WardReportOf(ward.plan(), ward.ledger(), ward.history(), ReadTechnicianName(folder));
  int code = kExitDone;
  const auto write = [&](const fs::path& path, const std::string& why, const char* what) {
    if (why.empty()) {
      screen.Say(path.string() + ": the " + what + " is written");
    } else {
      screen.Say(path.string() + ": the " + what + " could not be written: " + why);
      code = kExitFailed;
    }
  };
  write(*args.output, WriteWardReportPdf(report, *args.output), "ward report");
  if (args.csv) write(*args.csv, WriteWardReportCsv(report, *args.csv), "plan's state");
  return code;
}

int PlanSkipOrChoose(const CliArguments& args, const fs::path& folder, std::FILE* err,
                     bool terminal) {
  ConsoleScreen screen(err, terminal);
  OpenWard ward(args, folder, screen);
  if (ward.Code() != kExitDone) return ward.Code();
  const PlanRow* row = FindRoom(ward.plan(), *args.room);
  if (!row) {
    screen.Say("no room " + *args.room + " in the plan " + ward.plan().name);
    return kExitUsage;
  }
  const std::string which = "room " + row->room + " (row " + std::to_string(row->number) + ")";
  const RowState was = ward.ledger().Row(row->number).value_or(RowStatus{}).state;
  const bool skip = args.command == CliCommand::PlanSkip;
  if (was == (skip ? RowState::Skipped : RowState::Waiting)) {
    screen.Say(which + " is " + RowStateWord(was) + " already");
    return kExitDone;
  }
  // As the panel's buttons: any room may be left out, and choosing again
  // makes a skipped, failed or verified room waiting (running the command is
  // the answer to the panel's question about a verified room).
  const bool done = skip ? ward.ledger().Skip(row->number) : ward.ledger().ChooseAgain(row->number);
  if (!done) {
    screen.Say("the plan's state cannot be kept in the history: " + ward.ledger().Problem());
    return kExitFailed;
  }
  screen.Say(which + " was " + RowStateWord(was) + ", is " + (skip ? "skipped" : "waiting again"));
  return kExitDone;
}

}  // namespace dialset
