/*
 * Subscriptions enter themselves in a shared pointer list when built and leave it when destroyed;
 * neither side owns the other, so whichever goes first unlinks itself.
 */
#include "history/history_changes.h"

#include <algorithm>

namespace dialset {

HistoryChanges::~HistoryChanges() {
  for (HistorySubscription* subscription : subscriptions_) subscription->changes_ = nullptr;
}

void HistoryChanges::Publish(const HistoryChange& change) {
  // A view told may close another (or itself): only those still subscribed
  // are told.
  const std::vector<HistorySubscription*> told = subscriptions_;
  // A view that subscribes during this loop is missing from the copy, so this change passes it by.
  for (HistorySubscription* subscription : told)
    if (std::find(subscriptions_.begin(), subscriptions_.end(), subscription) !=
        subscriptions_.end())
      subscription->listener_.OnHistoryChanged(change);
}

HistorySubscription::HistorySubscription(HistoryChanges& changes, HistoryListener& listener)
    : changes_(&changes), listener_(listener) {
  changes_->subscriptions_.push_back(this);
}

HistorySubscription::~HistorySubscription() {
  // The history went first and cleared this pointer; its list is gone too.
  if (!changes_) return;
  auto& all = changes_->subscriptions_;
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

}  // namespace dialset
