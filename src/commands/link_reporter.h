#pragma once
#include <string>

#include "commands/command_publisher.h"
#include "link/link_observer.h"

namespace dialset {

// Turns the protocol's steps into what a device command shows: the status
// texts, the unit's version and the progress of each phase (on which the
// window's indicators move).
class LinkReporter final : public LinkObserver {
 public:
  explicit LinkReporter(CommandPublisher& out) : out_(out) {}

  // The status shown when the version is asked for; each command has its own.
  std::string versionRequestStatus;

  void OnLinkProgress(const LinkProgress& progress) override;

  // Where the steps are told.
  CommandPublisher& Publisher() { return out_; }

 private:
  CommandPublisher& out_;
};

}  // namespace dialset
