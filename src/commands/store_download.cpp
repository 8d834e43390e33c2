/*
 * Runs the protocol's download and tells the user how it went. Completed and both time-outs share
 * the end that empties the status line and tells DownloadEnded; PortLost leaves before it.
 */
#include "commands/store_download.h"

namespace dialset {

namespace {

constexpr const char* kStoreTitle = "Store into Device";
constexpr const char* kNotReadyPrompt = "  TIMEOUT !       Check Serial Connection !  ";
constexpr const char* kRecordTimeoutPrompt =
    "  TIMEOUT!   Check Serial Connection ! (Waiting for Ready ...)  ";

}  // namespace

DownloadResult DownloadWithMessages(CommandPublisher& out, LinkContext& c, int& recordsSent) {
  const DownloadResult result = DownloadParameterList(c, recordsSent);
  switch (result) {
    case DownloadResult::NotReady:
      // The port is closed already; the flags go down before the message.
      out.Step(ExchangeStep::DownloadRefused);
      out.Fail(kNotReadyPrompt, kStoreTitle);
      break;
    case DownloadResult::RecordTimedOut:
      out.Fail(kRecordTimeoutPrompt, kStoreTitle);
      break;
    // No message is shown and the status line is not emptied here: the store answers PortLost with
    // VersionFailureEnd, which does both.
    case DownloadResult::PortLost:
      out.Step(ExchangeStep::DownloadLost);
      return result;
    case DownloadResult::Completed:
      break;
  }
  out.Status("");
  out.Step(ExchangeStep::DownloadEnded);
  return result;
}

}  // namespace dialset
