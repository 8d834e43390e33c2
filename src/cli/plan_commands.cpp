#include "cli/plan_commands.h"

#include <QDateTime>

#include "commands/store_into_device.h"
#include "model/console_text.h"
#include "model/defaults.h"
#include "model/parameter_list.h"
#include "plan/kept_serial.h"
#include "plan/plan_file.h"
#include "plan/plan_follower.h"
#include "plan/plan_ledger.h"

namespace dialset {

namespace {

namespace fs = std::filesystem;

// The pause between two looks while no unit answers.
constexpr double kAbsentInterval = 0.1;
// The quiet the line is left before a run's first look: a unit whose store
// was cut off half-way (this program killed, a laptop's battery flat) takes
// polls for record data until the line has been quiet for two seconds.
constexpr double kSettleSeconds = 2.5;

std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One line a unit: time, room, serial number, verdict, rooms left.
std::string PlanLine(std::string_view room, std::string_view serial, std::string_view verdict,
                     int roomsLeft) {
  const std::string time = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
  return time + "\troom " + ConsoleText(room) + "\tserial " + ConsoleText(serial) + "\t" +
         ConsoleText(verdict) + "\t" + Count(roomsLeft, "room left", "rooms left") + "\n";
}

// Runs the ward plan's stores over one session.
class PlanRun {
 public:
  PlanRun(const CliArguments& args, DeviceSession& session, const Plan& plan, std::FILE* out)
      : args_(args),
        session_(session),
        plan_(plan),
        out_(out),
        ledger_(session.Store(), plan),
        follower_(ledger_, session.Recorder(), session.Store().Changes()) {
    session_.AddListener(follower_);
  }

  int Run() {
    if (!ledger_.Open()) {
      session_.screen.Say("the plan's state cannot be kept in the history, so nothing is stored: " +
                          ledger_.Problem());
      return kExitFailed;
    }
    if (args_.newRun) {
      if (!ledger_.StartNewRun()) {
        session_.screen.Say("the new run cannot be kept in the history, so nothing is stored: " +
                            ledger_.Problem());
        return kExitFailed;
      }
      session_.screen.Say("run " + std::to_string(ledger_.RunNumber()) + " of the plan " +
                          plan_.name + ": every room waiting");
    }
    if (args_.room && !FindRoom(plan_, *args_.room)) {
      session_.screen.Say("no room " + *args_.room + " in the plan " + plan_.name);
      return kExitUsage;
    }
    if (!args_.room && !ledger_.NextRow()) {
      session_.screen.Say("every room of the plan " + plan_.name + " is verified");
      return kExitDone;
    }
    session_.Pause(kSettleSeconds);
    return args_.eachUnit ? EachUnit() : OneUnit();
  }

 private:
  // What happened to the unit on the line.
  enum class Step { Stored, Failed, AlreadyVerified, Refused, NoRowLeft };

  const PlanRow* RowToStore() {
    if (args_.room) return FindRoom(plan_, *args_.room);
    const auto next = ledger_.NextRow();
    return next ? FindRow(plan_, *next) : nullptr;
  }

  // Stores the next row into the unit that answered with `records`.
  Step StoreInto(const UnitRecords& records) {
    ParameterList list;
    for (int cell = 1; cell <= kRecordCount; ++cell) list[cell] = records[cell - 1];
    const UnitConfiguration unit = UnpackToYellowArea(list);
    const std::string unitRoom = WithoutPadding(unit.RoomNr);
    const std::string unitSerial = WithoutPadding(unit.SerialNr);

    if (!args_.room) {
      if (const auto held = ledger_.VerifiedRowHeldBy(unitRoom, unitSerial)) {
        Print(out_, PlanLine(unitRoom, unitSerial,
                             "already verified (row " + std::to_string(held->number) +
                                 "): not stored again",
                             ledger_.RowsLeft()));
        return Step::AlreadyVerified;
      }
    }
    const PlanRow* row = RowToStore();
    if (!row) return Step::NoRowLeft;

    std::optional<std::string> keptSerial;
    if (row->serial.empty()) {
      const KeptSerial kept = KeepUnitSerial(plan_, ledger_, row->number, unitSerial);
      if (!kept.problem.empty()) {
        Print(out_, PlanLine(row->room, unitSerial, "FAILED: " + kept.problem, ledger_.RowsLeft()));
        return Step::Refused;
      }
      keptSerial = kept.serial;
    }
    const UnitConfiguration green = RowConfiguration(plan_, *row, Today(), keptSerial);
    const RowState before = ledger_.Row(row->number).value_or(RowStatus{}).state;

    follower_.Follow(row->number);
    DeviceCommandContext c = session_.Context();
    DeviceRequest request = session_.Request(green);
    request.plan = follower_.Tag();
    const DeviceOutcome outcome = StoreIntoDevice(c, request).outcome;
    follower_.Stop();
    lastOutcome_ = outcome;

    std::string verdict(VerdictOf(outcome));
    if (session_.Interrupted()) {
      verdict = "FAILED: interrupted";
      // Ctrl-C is no fault of the unit's or the row's: a row that was
      // waiting stays waiting, first in line for the next run.
      if (outcome != DeviceOutcome::Done && before == RowState::Waiting)
        ledger_.ChooseAgain(row->number);
    }
    Print(out_, PlanLine(row->room, green.SerialNr, verdict, ledger_.RowsLeft()));
    return outcome == DeviceOutcome::Done ? Step::Stored : Step::Failed;
  }

  int OneUnit() {
    const UnitLook look = session_.LookAtUnit(true);
    if (session_.Interrupted()) return kExitInterrupted;
    if (!look.answers || !look.records) {
      session_.screen.Say(look.answers ? "the unit could not be read" : "no unit answers");
      return kExitLinkFailure;
    }
    switch (StoreInto(*look.records)) {
      case Step::Stored:
      case Step::Failed:
        return Finish(session_, lastOutcome_);
      case Step::AlreadyVerified:
        return kExitDone;
      case Step::Refused:
        return kExitFailed;
      case Step::NoRowLeft:
        break;
    }
    session_.screen.Say("every room of the plan " + plan_.name + " is verified");
    return kExitDone;
  }

  int EachUnit() {
    bool anyFailed = false;
    UnitTracker tracker;
    session_.screen.Say("waiting for a unit to answer ...");
    while (!session_.Interrupted()) {
      if (!args_.room && ledger_.RowsLeft() == 0) {
        session_.screen.Say("every room of the plan " + plan_.name + " is verified");
        break;
      }
      const bool wasThere = !tracker.Left();
      // Every unit is read when it answers: its room and serial number tell
      // a verified room's unit from a new one.
      const UnitLook look = session_.LookAtUnit(true);
      if (session_.Interrupted()) break;
      if (!tracker.IsNewUnit(look) || !look.records) {
        if (wasThere && tracker.Left()) session_.screen.Say("waiting for a unit to answer ...");
        // A unit that stays is read only now and then. While none answers,
        // or the read was cut short (a unit pulled in the middle of it), the
        // port is looked at again at once: a look polls for two seconds, or
        // returns at once while the adapter is away, so the next unit is met
        // at its first answer.
        session_.Pause(look.answers && look.records ? kPresenceInterval : kAbsentInterval);
        continue;
      }
      if (wasThere)
        session_.screen.Say(
            "another unit answers: it holds other records than the unit just stored");
      const Step step = StoreInto(*look.records);
      if (step == Step::NoRowLeft) break;
      if (step == Step::Failed || step == Step::Refused) anyFailed = true;
      tracker.Stored(step == Step::Stored
                         ? std::optional<UnitRecords>(RecordsOf(session_.state.Parameters))
                     : step == Step::AlreadyVerified ? std::optional<UnitRecords>(*look.records)
                                                     : std::nullopt);
      if (args_.room && step != Step::AlreadyVerified) break;
      if (ledger_.RowsLeft() > 0 || args_.room)
        session_.screen.Say("unplug the unit; waiting until it stops answering ...");
    }
    const int left = ledger_.RowsLeft();
    if (left > 0 && !args_.room)
      session_.screen.Say(plan_.name + ": " + Count(left, "room left", "rooms left"));
    if (args_.room) {
      const auto row = ledger_.Row(FindRoom(plan_, *args_.room)->number);
      if (!row || row->state != RowState::Verified) anyFailed = true;
    }
    return anyFailed ? kExitFailed : kExitDone;
  }

  const CliArguments& args_;
  DeviceSession& session_;
  const Plan& plan_;
  std::FILE* out_;
  PlanLedger ledger_;
  PlanFollower follower_;
  DeviceOutcome lastOutcome_ = DeviceOutcome::Done;
};

const char* EncodingName(PlanEncoding encoding) {
  switch (encoding) {
    case PlanEncoding::Utf8:
      break;
    case PlanEncoding::Latin1:
      return "Latin-1";
    case PlanEncoding::Windows1252:
      return "Windows-1252";
  }
  return "UTF-8";
}

}  // namespace

std::optional<Plan> LoadCheckedPlan(const fs::path& folder, const fs::path& file,
                                    const std::string& templateName, ConsoleScreen& screen) {
  Plan plan = LoadPlan(folder, file, templateName, Today());
  if (plan.problems.empty()) return plan;
  for (const PlanProblem& problem : plan.problems)
    screen.Say(file.string() + ": " + ProblemText(problem));
  if (plan.moreProblems > 0) screen.Say(file.string() + ": " + MoreProblemsText(plan.moreProblems));
  screen.Say(file.string() + ": " + Count(ProblemCount(plan), "problem", "problems") +
             "; nothing stored (dialset-cli plan check lists them)");
  return std::nullopt;
}

int CheckPlan(const CliArguments& args, const fs::path& folder, std::FILE* out, std::FILE* err,
              bool terminal) {
  ConsoleScreen screen(err, terminal);
  const Plan plan = LoadPlan(folder, args.file, args.templateName, Today());
  // At most kPlanProblemsListed lines, then one that counts the rest.
  for (const PlanProblem& problem : plan.problems)
    Print(out, ConsoleText(args.file.string() + ": " + ProblemText(problem)) + "\n");
  if (plan.moreProblems > 0)
    Print(out, ConsoleText(args.file.string() + ": " + MoreProblemsText(plan.moreProblems)) + "\n");
  if (!plan.problems.empty()) {
    screen.Say(args.file.string() + ": " + Count(ProblemCount(plan), "problem", "problems"));
    return kExitFailed;
  }
  screen.Say(args.file.string() + ": " +
             Count(static_cast<int>(plan.rows.size()), "room", "rooms") + ", no problems (" +
             EncodingName(plan.encoding) + ")");
  return kExitDone;
}

int StorePlan(const CliArguments& args, const fs::path& folder, DeviceSession& session,
              std::FILE* out) {
  const auto plan = LoadCheckedPlan(folder, *args.plan, args.templateName, session.screen);
  if (!plan) return kExitUsage;
  PlanRun run(args, session, *plan, out);
  return run.Run();
}

}  // namespace dialset
