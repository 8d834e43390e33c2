#pragma once
#include <string>

#include "seams/progress_phase.h"

namespace dialset {

// One step of an exchange with the unit. `record` is n of 24 for the record
// phases, else 0; `text` is the version text for VersionReceived, else empty.
struct LinkProgress {
  ProgressPhase phase = ProgressPhase::VersionRequested;
  int record = 0;
  std::string text;
};

// Told of every step of the protocol operations as it happens. The link
// shows nothing itself: whoever observes decides what the steps look like.
// The base class listens to nothing.
class LinkObserver {
 public:
  virtual ~LinkObserver() = default;
  virtual void OnLinkProgress(const LinkProgress&) {}
};

}  // namespace dialset
