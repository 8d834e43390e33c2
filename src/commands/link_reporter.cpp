/*
 * Translates each protocol step into a status text or the unit's version, then passes its phase
 * and record on as progress.
 */
#include "commands/link_reporter.h"

namespace dialset {

void LinkReporter::OnLinkProgress(const LinkProgress& progress) {
  switch (progress.phase) {
    case ProgressPhase::VersionRequested:
      // The command must set this text before the exchange starts, or the status shown is empty.
      out_.Status(versionRequestStatus);
      break;
    case ProgressPhase::VersionRecordReceived:
      out_.Status("UpLoading Device Soft Version    ");
      break;
    case ProgressPhase::VersionReceived:
      out_.UnitVersion(progress.text);
      break;
    case ProgressPhase::UploadRequested:
      out_.Status("Uploading Data..");
      break;
    case ProgressPhase::RecordReceived:
      out_.Status("Uploading Parameter Nr = " + std::to_string(progress.record));
      break;
    // Changes no status, but the progress below is still told.
    case ProgressPhase::DownloadWaiting:
      break;
    case ProgressPhase::DownloadRequested:
      out_.Status("Downloading Data");
      break;
    case ProgressPhase::RecordSending:
      out_.Status("Downloading Parameter Nr = " + std::to_string(progress.record));
      break;
  }
  // Comes after the switch, so listeners get the new status before the progress.
  out_.Progress(progress.phase, progress.record);
}

}  // namespace dialset
