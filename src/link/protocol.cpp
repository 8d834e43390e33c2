#include "link/protocol.h"

#include <string>

namespace dialset {

namespace {

constexpr int kFirstVersionCell = kVersionCell;  // the version record
constexpr int kVersionMarkerCell = kVersionCell + 1;
constexpr int kVersionRecordLength = 12;
const std::string kVersionEndMarker(12, '-');
const std::string kUploadEndMarker(kRecordLength, '-');

constexpr double kUploadLimitSeconds = 10.0;
constexpr double kDownloadPollLimitSeconds = 5.0;
constexpr double kRecordReadyLimitSeconds = 5.0;
constexpr double kPauseAfterLastRecordSeconds = 1.0;

constexpr const char* kStoreTitle = "Store into Device";
constexpr const char* kNotReadyPrompt = "  TIMEOUT !       Check Serial Connection !  ";
constexpr const char* kRecordTimeoutPrompt =
    "  TIMEOUT!   Check Serial Connection ! (Waiting for Ready ...)  ";

bool IsReadyMark(const std::string& taken) {
  return taken == "!";
}

// How a wait for `count` waiting characters ended: they arrived, the limit
// passed, or the port closed first.
enum class Arrival { Arrived, TimeUp, PortClosed };

Arrival AwaitCharacters(LinkContext& c, int count, double deadline) {
  for (;;) {
    c.host.LetEventsRun();
    if (c.host.Now() > deadline) return Arrival::TimeUp;
    if (!c.link.IsOpen()) return Arrival::PortClosed;
    if (c.link.ReceivedCount() >= count) return Arrival::Arrived;
  }
}

}  // namespace

ReadyResult WaitForReady(LinkContext& c, double limitSeconds) {
  c.link.DiscardInput();
  const double start = c.host.Now();
  // The time and the port are looked at on every turn, not only after a
  // poll, so the wait ends even when no tick comes.
  while (c.host.Now() < start + limitSeconds) {
    if (!c.link.IsOpen()) return ReadyResult::PortClosed;
    if (c.host.PollTick()) {
      c.link.Send("?");
      c.host.ClearPollTick();
      continue;
    }
    c.host.LetEventsRun();
    if (c.link.ReceivedCount() == 0) continue;
    // Only a lone "!" counts; two marks together, or a mark with noise, do not.
    if (IsReadyMark(c.link.TakeInput())) return ReadyResult::Ready;
  }
  return ReadyResult::TimedOut;
}

VersionAnswer ReadDeviceVersion(LinkContext& c, double limitSeconds,
                                std::string_view requestStatus) {
  c.link.Send("^");
  c.screen.Indicators().UploadStreaming = true;
  c.screen.SetStatus(requestStatus);
  const double deadline = c.host.Now() + limitSeconds;
  c.link.DiscardInput();
  // The version record goes to its cell and the end marker must come next.
  for (int n = kFirstVersionCell; n <= kVersionMarkerCell; ++n) {
    c.link.DiscardInput();
    switch (AwaitCharacters(c, kVersionRecordLength, deadline)) {
      case Arrival::TimeUp:
        return {VersionResult::TimedOut, {}};
      case Arrival::PortClosed:
        return {VersionResult::PortClosed, {}};
      case Arrival::Arrived:
        break;
    }
    const std::string record = c.link.TakeInput();
    const bool isMarker = record == kVersionEndMarker;
    if (isMarker && n == kVersionMarkerCell) break;
    if (isMarker || n > kFirstVersionCell) return {VersionResult::OutOfOrder, {}};
    c.list[n] = record;
    c.screen.SetStatus("UpLoading Device Soft Version    ");
  }
  c.screen.SetDeviceSoftVersion(c.list[kVersionCell]);
  return {VersionResult::Received, c.screen.DeviceSoftVersion()};
}

bool CompareSoftVersions(std::string_view device, std::string_view pc) {
  auto compact = [](std::string_view text) {
    std::string kept;
    for (unsigned char ch : text)
      if (ch > 32) kept += static_cast<char>(ch);
    return kept;
  };
  return compact(device) == compact(pc);
}

UploadResult UploadParameterList(LinkContext& c) {
  c.link.Send(">");
  c.screen.Indicators().UploadStreaming = true;
  c.screen.SetStatus("Uploading Data..");
  const double deadline = c.host.Now() + kUploadLimitSeconds;
  if (!c.link.IsOpen()) return UploadResult::PortClosed;
  for (int n = 1;; ++n) {
    // Only one record fits in the receive buffer; the device leaves a gap
    // between records, so emptying it here loses nothing of the next one.
    c.link.DiscardInput();
    switch (AwaitCharacters(c, kRecordLength, deadline)) {
      case Arrival::TimeUp:
        return UploadResult::TimedOut;
      case Arrival::PortClosed:
        return UploadResult::PortClosed;
      case Arrival::Arrived:
        break;
    }
    const std::string record = c.link.TakeInput();
    const bool isMarker = record == kUploadEndMarker;
    if (isMarker && n == kRecordCount + 1) return UploadResult::Complete;
    if (isMarker || n > kRecordCount) return UploadResult::OutOfOrder;
    c.list[n] = record;
    c.screen.SetStatus("Uploading Parameter Nr = " + std::to_string(n));
  }
}

bool WaitForRecordReady(LinkContext& c) {
  const double start = c.host.Now();
  c.link.DiscardInput();
  while (c.host.Now() < start + kRecordReadyLimitSeconds && c.link.IsOpen()) {
    c.host.LetEventsRun();
    if (c.link.ReceivedCount() >= 1 && IsReadyMark(c.link.TakeInput())) return true;
  }
  return false;
}

DownloadResult DownloadParameterList(LinkContext& c) {
  IndicatorFlags& flags = c.screen.Indicators();
  auto finish = [&](DownloadResult result) {
    c.screen.SetStatus("");
    flags.DownloadBusy = false;
    flags.DownloadStreaming = false;
    return result;
  };
  auto closeIfOpen = [&] {
    if (c.link.IsOpen()) c.link.Close();
  };

  flags.DownloadBusy = true;
  switch (WaitForReady(c, kDownloadPollLimitSeconds)) {
    case ReadyResult::TimedOut:
      closeIfOpen();
      flags.DownloadBusy = false;
      flags.DownloadStreaming = false;
      c.screen.ShowMessage(kNotReadyPrompt, kStoreTitle);
      return finish(DownloadResult::NotReady);
    case ReadyResult::PortClosed:
      flags.DownloadBusy = false;
      return DownloadResult::PortLost;
    case ReadyResult::Ready:
      break;
  }

  c.link.Send("<");
  c.screen.SetStatus("Downloading Data");
  c.link.DiscardInput();
  flags.DownloadStreaming = true;
  for (int n = 1; n <= kRecordCount; ++n) {
    // No wait for events here: a wait would sleep until the device's next
    // "!", which the record wait then throws away as it empties the buffer.
    // A port that closed between records means records were not all
    // delivered: that is a failed store, reported as a record time-out, never
    // passed off as a completed download.
    if (!c.link.IsOpen() || !WaitForRecordReady(c)) {
      closeIfOpen();
      c.screen.ShowMessage(kRecordTimeoutPrompt, kStoreTitle);
      return finish(DownloadResult::RecordTimedOut);
    }
    c.screen.SetStatus("Downloading Parameter Nr = " + std::to_string(n));
    c.link.Send(c.list[n]);
  }
  // The device takes its time to settle the last record; what it says in
  // this second is not read.
  const double pauseEnd = c.host.Now() + kPauseAfterLastRecordSeconds;
  while (c.host.Now() < pauseEnd) c.host.LetEventsRunUntil(pauseEnd);
  c.link.Close();
  return finish(DownloadResult::Completed);
}

}  // namespace dialset
