#pragma once
#include <string_view>

#include "commands/command_publisher.h"
#include "commands/link_reporter.h"
#include "commands/store_download.h"
#include "link/protocol.h"
#include "support/recording_screen.h"

namespace dialset::test {

// The protocol operations shown on a recording screen as a device command
// shows them: the reporter's status texts, flags and progress, and the
// store's download messages around the download. Header only: a test that
// uses it links the commands.
class ShownProtocol {
 public:
  explicit ShownProtocol(RecordingScreen& screen) { events.Subscribe(screen); }
  ShownProtocol(const ShownProtocol&) = delete;
  ShownProtocol& operator=(const ShownProtocol&) = delete;

  LinkContext Context(SerialLink& link, Host& host, ParameterList& list) {
    return {link, host, list, reporter};
  }

  // The version exchange with the status a command shows at its request.
  VersionAnswer ReadDeviceVersion(LinkContext& c, double limitSeconds,
                                  std::string_view requestStatus) {
    reporter.versionRequestStatus = requestStatus;
    return dialset::ReadDeviceVersion(c, limitSeconds);
  }
  // The download with the messages, the status and the flags a store shows
  // around it (its time-out messages are the store's).
  DownloadResult DownloadParameterList(LinkContext& c, int& recordsSent) {
    return DownloadWithMessages(events, c, recordsSent);
  }
  DownloadResult DownloadParameterList(LinkContext& c) {
    int sent = 0;
    return DownloadParameterList(c, sent);
  }

  CommandPublisher events;
  LinkReporter reporter{events};
};

}  // namespace dialset::test
