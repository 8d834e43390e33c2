#pragma once
#include <string>
#include <vector>

#include "seams/command_events.h"

namespace dialset {

// An event the history now holds, as a view needs it to place the event.
struct AddedEvent {
  long long id = 0;  // this file's number for it; 0 while it waits in the journal
  std::string uuid;  // empty when the event could not be kept at all
  DeviceCommandKind command = DeviceCommandKind::Read;
  // The ward plan's row it stored, when it stored one (the tag that
  // travelled with the command); empty and 0 otherwise.
  std::string planUuid;
  int planRow = 0;
  // Its unit, as its records say (the unit's bytes).
  std::string facility;
  std::string room;
  std::string serial;
};

// What the history learned since its views read it.
struct HistoryChange {
  enum class Source {
    KeptHere,       // the event of a device command of this PC (one)
    TakenFromTeam,  // the other PCs' events a sync kept, oldest first
  };
  Source source = Source::KeptHere;
  std::vector<AddedEvent> events;
};

// A view of the history that follows what it learns (the History window,
// Units…, the plan's panel and follower).
class HistoryListener {
 public:
  virtual ~HistoryListener() = default;
  virtual void OnHistoryChanged(const HistoryChange& change) = 0;
};

class HistorySubscription;

// Tells every subscribed view what the history learned, in the order they
// subscribed, on the thread that publishes (the window's, for the window's
// views). A view may subscribe or go while it is told; a view may outlive
// the history it listened to (its subscription then ends with the history).
class HistoryChanges {
 public:
  HistoryChanges() = default;
  ~HistoryChanges();
  HistoryChanges(const HistoryChanges&) = delete;
  HistoryChanges& operator=(const HistoryChanges&) = delete;

  void Publish(const HistoryChange& change);

 private:
  friend class HistorySubscription;
  std::vector<HistorySubscription*> subscriptions_;
};

// `listener` hears `changes` for as long as the subscription lives.
class HistorySubscription {
 public:
  HistorySubscription(HistoryChanges& changes, HistoryListener& listener);
  ~HistorySubscription();
  HistorySubscription(const HistorySubscription&) = delete;
  HistorySubscription& operator=(const HistorySubscription&) = delete;

 private:
  friend class HistoryChanges;
  HistoryChanges* changes_;  // none once the history went
  HistoryListener& listener_;
};

}  // namespace dialset
