#include "plan/plan_follower.h"

#include <utility>
#include <variant>

#include "model/parameter_list.h"

namespace dialset {

namespace {

// Why a STORE did not verify, in a few words of its own when the command
// gave no message of its reason.
std::string ReasonOf(const command_event::Ended& ended) {
  const std::string words(OutcomeWords(ended.outcome));
  if (ended.outcome == DeviceOutcome::VerifyFailed)
    return ended.failedField.empty() ? words : words + " at " + WithoutPadding(ended.failedField);
  return ended.failure.empty() ? words : WithoutPadding(ended.failure);
}

}  // namespace

PlanFollower::PlanFollower(PlanLedger& ledger, HistoryRecorder& recorder, HistoryChanges& history)
    : ledger_(ledger), recorder_(recorder), heard_(history, *this) {}

void PlanFollower::Follow(int row) {
  row_ = row;
  storing_ = false;
  ended_.reset();
  keptUuid_.reset();
}

void PlanFollower::Stop() {
  row_.reset();
  storing_ = false;
  ended_.reset();
  keptUuid_.reset();
}

PlanTag PlanFollower::Tag() const {
  return row_ ? PlanTag{ledger_.RunUuid(), *row_} : PlanTag{};
}

void PlanFollower::OnCommandEvent(const CommandEvent& event) {
  namespace e = command_event;
  try {
    if (const auto* started = std::get_if<e::Started>(&event)) {
      storing_ = row_.has_value() && started->command == DeviceCommandKind::Store;
      reachedUnit_ = false;
      ended_.reset();
      keptUuid_.reset();
      sent_.clear();
      readBack_.clear();
      if (storing_) result_.reset();
    } else if (std::holds_alternative<e::PortOpened>(event)) {
      reachedUnit_ = true;
    } else if (const auto* sent = std::get_if<e::RecordsSent>(&event)) {
      if (storing_) sent_ = sent->records;
    } else if (const auto* received = std::get_if<e::RecordsReceived>(&event)) {
      if (storing_) readBack_ = received->records;
    } else if (const auto* ended = std::get_if<e::Ended>(&event)) {
      if (!storing_ || ended->command != DeviceCommandKind::Store) return;
      ended_ = *ended;
      // The history keeps an event only for a command that reached the unit,
      // and only when the recorder follows the command: a recorder that
      // hears the end after the follower still owes it.
      if (!keptUuid_ && (!reachedUnit_ || !recorder_.OwesEvent())) keptUuid_ = std::string();
      if (keptUuid_) Conclude();
    }
  } catch (...) {
    // Following the plan must never change the command.
  }
}

void PlanFollower::OnHistoryChanged(const HistoryChange& change) {
  try {
    if (!storing_ || !row_ || change.source != HistoryChange::Source::KeptHere) return;
    for (const AddedEvent& kept : change.events) {
      // Only the event of the followed STORE carries its run and row.
      if (kept.command != DeviceCommandKind::Store || kept.planUuid != ledger_.RunUuid() ||
          kept.planRow != *row_)
        continue;
      keptUuid_ = kept.uuid;
      if (ended_) Conclude();
      return;
    }
  } catch (...) {
    // Following the plan must never change the command.
  }
}

void PlanFollower::Conclude() {
  const command_event::Ended ended = *std::exchange(ended_, std::nullopt);
  const std::string uuid = *std::exchange(keptUuid_, std::nullopt);
  storing_ = false;
  const int row = *row_;
  Result result{row, ended.outcome == DeviceOutcome::Done, {}};
  // Verify passed; the row counts only if what was stored is the row.
  std::string notProven;
  if (result.verified && !ledger_.MarkVerified(row, sent_, readBack_, uuid, &notProven) &&
      !notProven.empty()) {
    result.verified = false;
    result.reason = notProven;
    ledger_.MarkFailed(row, result.reason, uuid);
  } else if (result.verified) {
    // A verified row is done: the next STORE is no longer this row's.
    Stop();
  } else {
    result.reason = ReasonOf(ended);
    // Answered No: nothing was sent, the row stays as it was.
    if (ended.outcome != DeviceOutcome::Declined) ledger_.MarkFailed(row, result.reason, uuid);
  }
  result_ = std::move(result);
}

}  // namespace dialset
