/*
 * Runs the two waits a device command starts with and folds their separate results into one
 * LadderResult. A time-out in either wait goes through TimedOut; a closed port ends the climb
 * without a message.
 */
#include "commands/ready_ladder.h"

namespace dialset {

namespace {

LadderResult TimedOut(DeviceCommandContext& c, LadderEnd end, std::string_view prompt,
                      std::string_view title) {
  c.CloseIfOpen();
  c.events.Fail(prompt, title);
  return {end, {}};
}

}  // namespace

LadderResult ClimbReadyLadder(DeviceCommandContext& c, LinkContext& link, double readyLimit,
                              std::optional<double> versionLimit, const LadderTexts& texts) {
  switch (WaitForReady(link, readyLimit)) {
    case ReadyResult::Ready:
      break;
    case ReadyResult::TimedOut:
      return TimedOut(c, LadderEnd::NoReadyMark, texts.noReadyMark, texts.title);
    case ReadyResult::PortClosed:
      return {LadderEnd::PortClosed, {}};
  }
  // Without a version limit the climb ends here and the version stays empty.
  if (!versionLimit) return {LadderEnd::Climbed, {}};

  VersionAnswer answer = ReadDeviceVersion(link, *versionLimit);
  switch (answer.result) {
    case VersionResult::Received:
      return {LadderEnd::Climbed, std::move(answer.text)};
    case VersionResult::TimedOut:
      return TimedOut(c, LadderEnd::VersionFailed, texts.noVersion, texts.title);
    case VersionResult::OutOfOrder:
      c.events.Fail(texts.versionOutOfOrder, texts.title);
      break;
    // A port lost during the version exchange ends as VersionFailed, not PortClosed, which stands
    // only for a port the ready wait found closed.
    case VersionResult::PortClosed:
      break;
  }
  return {LadderEnd::VersionFailed, {}};
}

}  // namespace dialset
