#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "history/history_changes.h"
#include "history/history_store.h"
#include "plan/plan_file.h"

namespace dialset {

enum class RowState { Waiting, Verified, Failed, Skipped };

// "waiting", "verified", "failed", "skipped": the history file keeps these.
std::string RowStateWord(RowState state);

// A row of a plan as the history keeps it.
struct RowStatus {
  int number = 0;
  std::string room;
  std::string serial;  // the serial number stored (the unit's own when the plan gives none)
  RowState state = RowState::Waiting;
  std::string reason;      // why it failed
  std::string eventUuid;   // the STORE that verified it or failed
  std::string changedUtc;  // when its state last changed, ISO 8601 UTC
};

// A line of the ward's summary: a row, its state and the event behind it.
struct PlanReportLine {
  RowStatus row;
  std::string unitVersion;  // of the event behind the row; empty when none
  std::string technician;
  std::string pc;
  std::string sentBy;  // the server's login that sent it, for an event of another PC
};

// The state of one plan's rows, kept in the history file beside the events
// (tables "plans" and "plan_rows"), so a restart, a crash or another PC with
// the same history takes up the plan where it stood. A plan is commissioned
// in runs: a new run of the same ward starts with every room waiting and
// leaves the runs before it as they were. Every change is one transaction on
// the history's connection; a failure leaves the state as it was and is told
// in `Problem()` (and by the history's problem handler).
//
// A row is verified only by a proof this PC checks itself (row_proof.h): a
// STORE whose records read back equal those sent and are the row's settings.
// Whoever sent an event, its tag (plan and row) only says which room it was
// meant for.
class PlanLedger {
 public:
  // `history` and `plan` stay the caller's and must outlive the ledger.
  PlanLedger(HistoryStore& history, const Plan& plan);

  // Opens run `run` of the plan, or its latest run when none is given (a
  // run another PC started counts once its events are here). The first
  // time, the plan's rows are made known (as waiting); a plan begun before
  // runs existed keeps its state as run 1. Then takes up what the events
  // prove that the table does not show yet: a verified STORE of a row, made
  // after the row last changed, also one taken from another PC. A row marked
  // verified by an event that proves nothing is waiting again. False when the
  // history cannot be used or there is no such run.
  bool Open(std::optional<int> run = std::nullopt);

  // The run open now (from 1), and the id its events carry.
  int RunNumber() const { return run_; }
  const std::string& RunUuid() const { return runUuid_; }
  // The plan's runs known to the history, oldest first.
  std::vector<int> Runs();
  // Starts the next run of the plan: every row waiting; the runs before
  // stay in the history as they were. False when it could not be kept.
  bool StartNewRun();

  // Every row of the plan in file order, as the history holds it now.
  std::vector<RowStatus> Rows();
  std::optional<RowStatus> Row(int number);

  // The row to store next: the first waiting one, else the first failed
  // one; nothing when every row is verified or skipped.
  std::optional<int> NextRow();
  // How many rows are neither verified nor skipped.
  int RowsLeft();

  // A row whose values the unit already holds (its room and the serial
  // number it was verified with): a verified row only.
  std::optional<RowStatus> VerifiedRowHeldBy(const std::string& unitRoom,
                                             const std::string& unitSerial);

  // Marks the row verified by the STORE that sent `sent` and read back
  // `readBack` (its event `eventUuid`), when those prove it; the serial
  // number kept is the one read back. False, with `whyNot` set, when they
  // prove nothing (the row is left as it was), or when the history fails.
  bool MarkVerified(int row, const std::vector<std::string>& sent,
                    const std::vector<std::string>& readBack, const std::string& eventUuid,
                    std::string* whyNot = nullptr);
  bool MarkFailed(int row, const std::string& reason, const std::string& eventUuid);
  // Leaves a row out; "choose again" makes a skipped, failed or verified row
  // waiting again (a verified room is stored again only so).
  bool Skip(int row);
  bool ChooseAgain(int row);

  // Takes up what `events`, just added to the history (a sync's), prove
  // about the rows they say they stored, as Open() does for every row: a
  // room verified on another PC turns verified here. Reads those rows'
  // events alone. True when a row changed.
  bool TakeUp(const std::vector<AddedEvent>& events);

  // The summary of the ward: each row with the event behind it.
  std::vector<PlanReportLine> ReportLines();

  const std::string& Problem() const { return problem_; }

 private:
  bool OpenRun(std::optional<int> run);
  // The ids of events that may belong to the run open now.
  std::vector<std::string> RunEventUuids() const;
  // For every row, or only those of `only`; `changed` tells whether a row changed.
  bool TakeUpProofs(const std::set<int>* only = nullptr, bool* changed = nullptr);
  bool SetState(int row, RowState state, const std::string& serial, const std::string& reason,
                const std::string& eventUuid, const std::string& changedUtc = {});

  HistoryStore& history_;
  const Plan& plan_;
  long long planId_ = 0;
  int run_ = 0;
  std::string runUuid_;
  std::string problem_;
};

}  // namespace dialset
