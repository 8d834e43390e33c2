#pragma once
#include <optional>
#include <string>
#include <vector>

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
// the same history takes up the plan where it stood. Every change is one
// transaction on the history's connection; a failure leaves the state as it
// was and is told in `Problem()` (and by the history's problem handler).
class PlanLedger {
 public:
  // `history` stays the caller's and must outlive the ledger.
  PlanLedger(HistoryStore& history, const Plan& plan);

  // Makes the plan's rows known (as waiting) the first time, and takes up
  // what events of the history tell that the table does not yet: a STORE
  // of the plan's row that verified (made after the row's last change) makes
  // the row verified, also one taken from another PC. False when the history
  // cannot be used.
  bool Open();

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

  bool MarkVerified(int row, const std::string& serial, const std::string& eventUuid);
  bool MarkFailed(int row, const std::string& reason, const std::string& eventUuid);
  // Leaves a row out; "choose again" makes a skipped, failed or verified row
  // waiting again (a verified room is stored again only so).
  bool Skip(int row);
  bool ChooseAgain(int row);

  // The summary of the ward: each row with the event behind it.
  std::vector<PlanReportLine> ReportLines();

  const std::string& Problem() const { return problem_; }

 private:
  bool SetState(int row, RowState state, const std::string& serial, const std::string& reason,
                const std::string& eventUuid);

  HistoryStore& history_;
  const Plan& plan_;
  long long planId_ = 0;
  std::string problem_;
};

}  // namespace dialset
