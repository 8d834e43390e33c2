#pragma once
#include "commands/command_publisher.h"
#include "link/protocol.h"

namespace dialset {

// The download of a store as the user sees it: the protocol's download, then
// its time-out messages (title "Store into Device"), the status line emptied
// and its steps told, at the moments the 100 ms tick expects the indicators
// to follow them.
// `recordsSent` tells how many records went out.
DownloadResult DownloadWithMessages(CommandPublisher& out, LinkContext& c, int& recordsSent);

}  // namespace dialset
