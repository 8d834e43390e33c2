#pragma once
#include <optional>
#include <string>
#include <vector>

#include "history/history_changes.h"
#include "history/history_recorder.h"
#include "plan/plan_ledger.h"
#include "seams/command_events.h"

namespace dialset {

// Follows the STORE of a chosen plan row through the command's typed events
// and marks the row from how the command ended (never from a message's
// text): verified only when its records read back equal those sent and are
// the row's settings, else failed. The STORE's request carries the plan's
// run and the row (Tag()), and so does the history's event of it; the history tells
// the event it kept with that tag (HistoryChanges, KeptHere): the row keeps
// its UUID. The row is marked once the command has ended and, when the
// recorder keeps an event of the command, that event was told, in whichever
// order the two come: the follower and the recorder may be subscribed in
// any order.
class PlanFollower final : public CommandListener, private HistoryListener {
 public:
  // All stay the caller's; `history` is the changes of the store the
  // recorder keeps its events in.
  PlanFollower(PlanLedger& ledger, HistoryRecorder& recorder, HistoryChanges& history);
  ~PlanFollower() override = default;
  PlanFollower(const PlanFollower&) = delete;
  PlanFollower& operator=(const PlanFollower&) = delete;

  // The next STORE stores this row: its request carries Tag(), and the
  // history's event of it the ledger's run and the row.
  void Follow(int row);
  // No row is followed any more (a STORE now is no plan's).
  void Stop();
  std::optional<int> Following() const { return row_; }
  // What a STORE's request carries while a row is followed; empty when none is.
  PlanTag Tag() const;

  // How the last followed STORE ended, once it has.
  struct Result {
    int row = 0;
    bool verified = false;
    std::string reason;  // why it failed
  };
  const std::optional<Result>& LastResult() const { return result_; }

  void OnCommandEvent(const CommandEvent& event) override;

 private:
  void OnHistoryChanged(const HistoryChange& change) override;
  // Marks the row once the command has ended and its event is known.
  void Conclude();

  PlanLedger& ledger_;
  HistoryRecorder& recorder_;
  std::optional<int> row_;
  std::vector<std::string> sent_;
  std::vector<std::string> readBack_;
  bool storing_ = false;
  bool reachedUnit_ = false;
  // How the followed STORE ended, until its row is marked.
  std::optional<command_event::Ended> ended_;
  // The event the history kept of it, once told.
  std::optional<std::string> keptUuid_;
  HistorySubscription heard_;  // last: told nothing before the rest is made
  std::optional<Result> result_;
};

}  // namespace dialset
