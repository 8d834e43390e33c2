#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/history_recorder.h"
#include "plan/plan_ledger.h"
#include "seams/command_events.h"

namespace dialset {

// Follows the STORE of a chosen plan row through the command's typed events
// and marks the row from how the command ended (never from a message's
// text): verified only when its records read back equal those sent and are
// the row's settings, else failed. The history's event of that STORE carries
// the plan's run and the row (through the recorder) and the row keeps the
// event's UUID. Subscribe it after the recorder, so the event is kept first.
class PlanFollower final : public CommandListener {
 public:
  // `lastEventUuid` gives the UUID of the event the history kept last
  // (HistoryStore::LastRecordedUuid). All stay the caller's.
  PlanFollower(PlanLedger& ledger, HistoryRecorder& recorder,
               std::function<std::string()> lastEventUuid);

  // The next STORE stores this row; the history's event of it is tagged
  // with the ledger's run and the row.
  void Follow(int row);
  // No row is followed any more (a STORE now is no plan's).
  void Stop();
  std::optional<int> Following() const { return row_; }

  // How the last followed STORE ended, once it has.
  struct Result {
    int row = 0;
    bool verified = false;
    std::string reason;  // why it failed
  };
  const std::optional<Result>& LastResult() const { return result_; }

  void OnCommandEvent(const CommandEvent& event) override;

 private:
  PlanLedger& ledger_;
  HistoryRecorder& recorder_;
  std::function<std::string()> lastEventUuid_;
  std::optional<int> row_;
  std::vector<std::string> sent_;
  std::vector<std::string> readBack_;
  bool storing_ = false;
  bool reachedUnit_ = false;
  std::optional<Result> result_;
};

}  // namespace dialset
