#include "link/protocol.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "model/field_table.h"

namespace dialset {

namespace {

constexpr int kVersionRecordLength = 12;
const std::string kVersionEndMarker(12, '-');
const std::string kUploadEndMarker(kRecordLength, '-');

constexpr double kUploadLimitSeconds = 10.0;
constexpr double kDownloadPollLimitSeconds = 5.0;
constexpr double kRecordReadyLimitSeconds = 5.0;
constexpr double kPauseAfterLastRecordSeconds = 1.0;

constexpr double kPollIntervalSeconds = 0.1;  // the timer's tick
// A tick a little short of a whole interval after the last "?" still counts
// as one: the timer's ticks vary by a millisecond or so, and a unit answers
// within a few milliseconds, long before this margin matters.
constexpr double kPollIntervalSlack = 0.003;

void Tell(LinkContext& c, ProgressPhase phase, int record = 0, std::string text = {}) {
  c.observer.OnLinkProgress({phase, record, std::move(text)});
}

bool IsReadyMark(const std::string& taken) {
  return taken == "!";
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// How a wait for `count` waiting characters ended: they arrived, the limit
// passed, or the port closed first.
enum class Arrival { Arrived, TimeUp, PortClosed };

Arrival AwaitCharacters(LinkContext& c, int count, double deadline) {
  for (;;) {
    // What is already waiting is looked at before anything is waited for:
    // a PC that was busy past the limit still finds what came meanwhile.
    if (c.link.IsOpen() && c.link.ReceivedCount() >= count) return Arrival::Arrived;
    c.host.LetEventsRunUntil(deadline);
    if (c.host.Now() > deadline) return Arrival::TimeUp;
    if (!c.link.IsOpen()) return Arrival::PortClosed;
  }
}

// Collects what arrives into `pending` until it holds at least `count`
// characters. What is already there is used before anything is waited for,
// so characters that piled up while the PC was busy are never lost; the
// limit only ends a wait that still needs characters.
Arrival AwaitPending(LinkContext& c, std::string& pending, size_t count, double deadline) {
  while (pending.size() < count) {
    if (c.link.ReceivedCount() > 0) {
      pending += c.link.TakeInput();
      continue;
    }
    c.host.LetEventsRunUntil(deadline);
    if (c.host.Now() > deadline) return Arrival::TimeUp;
    if (!c.link.IsOpen()) return Arrival::PortClosed;
  }
  return Arrival::Arrived;
}

// A PC that was slow to see an answer may have polled again meanwhile; the
// unit answers that poll too. Its "!" must not arrive after the request
// that follows, where it would be taken for the first character of the
// answer (a version record, a parameter record) or for the unit's ready
// mark before the first record of a download. The marks still owed are
// awaited for a short while and dropped.
void AwaitAnswersInFlight(LinkContext& c, int owed) {
  const double until = c.host.Now() + kAnswersInFlightSeconds;
  while (owed > 0 && c.link.IsOpen()) {
    if (c.link.ReceivedCount() > 0) {
      const std::string taken = c.link.TakeInput();
      owed -= static_cast<int>(std::count(taken.begin(), taken.end(), '!'));
      continue;
    }
    if (c.host.Now() >= until) return;
    c.host.LetEventsRunUntil(until);
  }
}

}  // namespace

ReadyResult WaitForReady(LinkContext& c, double limitSeconds) {
  c.link.DiscardInput();
  const double start = c.host.Now();
  int pollsSent = 0;
  int marksReceived = 0;  // every "!" that came, lone or not
  // The time and the port are looked at on every turn, not only after a
  // poll, so the wait ends even when no tick comes.
  while (c.host.Now() < start + limitSeconds) {
    if (!c.link.IsOpen()) return ReadyResult::PortClosed;
    // What has arrived is looked at before another "?" goes out: a PC that
    // woke late finds the answer waiting and does not ask again.
    if (c.link.ReceivedCount() > 0) {
      const std::string taken = c.link.TakeInput();
      marksReceived += static_cast<int>(std::count(taken.begin(), taken.end(), '!'));
      // Only a lone "!" counts; two marks together, or a mark with noise, do not.
      if (IsReadyMark(taken)) {
        AwaitAnswersInFlight(c, pollsSent - marksReceived);
        return ReadyResult::Ready;
      }
      continue;
    }
    if (c.host.PollTick()) {
      // A tick raised before this wait sends the first "?" at once. No "?"
      // goes out sooner than a whole interval after the last one, so the
      // unit is never asked twice while its answer is on the way.
      const double due = c.host.LastPollAt() + kPollIntervalSeconds;
      if (c.host.Now() >= due - kPollIntervalSlack) {
        c.link.Send("?");
        ++pollsSent;
        c.host.ClearPollTick();
        c.host.NotePollSent(c.host.Now());
        continue;
      }
      if (pollsSent == 0) {
        // The wait's first "?" goes out as soon as the interval allows: a
        // unit that answered the last wait is ready to be asked again.
        c.host.LetEventsRunUntil(std::min(due, start + limitSeconds));
        continue;
      }
      // Later polls keep to the ticks: the tick that came early is let go
      // and the next one sends. Sent at the interval's end instead, every
      // later "?" would fall between two ticks and wake the PC once more.
      c.host.ClearPollTick();
    }
    // The limit is kept to the moment, not to the first tick after it.
    c.host.LetEventsRunUntil(start + limitSeconds);
  }
  return ReadyResult::TimedOut;
}

VersionAnswer ReadDeviceVersion(LinkContext& c, double limitSeconds) {
  // What came before the request is not part of the answer; what comes
  // after it is, even when the PC only looks a while later.
  c.link.DiscardInput();
  c.link.Send("^");
  Tell(c, ProgressPhase::VersionRequested);
  const double deadline = c.host.Now() + limitSeconds;
  // Takes all waiting characters once at least `count` have come.
  std::optional<VersionResult> failed;
  auto take = [&](size_t count) -> std::string {
    switch (AwaitCharacters(c, static_cast<int>(count), deadline)) {
      case Arrival::TimeUp:
        failed = VersionResult::TimedOut;
        return {};
      case Arrival::PortClosed:
        failed = VersionResult::PortClosed;
        return {};
      case Arrival::Arrived:
        break;
    }
    return c.link.TakeInput();
  };

  // The version record, cell 60; the end marker may not come first.
  std::string record = take(kVersionRecordLength);
  if (failed) return {*failed, {}};
  if (record.compare(0, kVersionEndMarker.size(), kVersionEndMarker) == 0)
    return {VersionResult::OutOfOrder, {}};
  // A PC that was busy for a moment finds the record with its marker, or
  // the first part of it, waiting behind it: dashes beyond the record's 12
  // characters are the marker's.
  const size_t trailingDashes = record.size() - 1 - record.find_last_not_of('-');
  std::string marker(
      std::min({trailingDashes, record.size() - kVersionRecordLength, kVersionEndMarker.size()}),
      '-');
  record.resize(record.size() - marker.size());
  c.list[kVersionCell] = record;
  Tell(c, ProgressPhase::VersionRecordReceived);

  // The end marker, as record 61. Nothing is thrown away before it: a PC
  // that paused after taking the record finds the marker waiting. What
  // stands before the marker is the rest of a record of more than 12
  // characters, which the version box would not keep anyway.
  if (marker.size() < kVersionEndMarker.size()) {
    marker += take(kVersionEndMarker.size() - marker.size());
    if (failed) return {*failed, {}};
    if (!EndsWith(marker, kVersionEndMarker)) return {VersionResult::OutOfOrder, {}};
  }
  std::string text = CutToWidth(c.list[kVersionCell], kUnitVersionLength);
  Tell(c, ProgressPhase::VersionReceived, 0, text);
  return {VersionResult::Received, std::move(text)};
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
  // Everything the unit sends after ">" is its answer: only what came
  // before the request is thrown away.
  c.link.DiscardInput();
  c.link.Send(">");
  Tell(c, ProgressPhase::UploadRequested);
  const double deadline = c.host.Now() + kUploadLimitSeconds;
  if (!c.link.IsOpen()) return UploadResult::PortClosed;
  // Records are cut from what has arrived, 24 characters each, in order;
  // what lies beyond one record is the start of the next.
  std::string pending;
  for (int n = 1;; ++n) {
    switch (AwaitPending(c, pending, kRecordLength, deadline)) {
      case Arrival::TimeUp:
        return UploadResult::TimedOut;
      case Arrival::PortClosed:
        return UploadResult::PortClosed;
      case Arrival::Arrived:
        break;
    }
    const std::string record = pending.substr(0, kRecordLength);
    pending.erase(0, kRecordLength);
    const bool isMarker = record == kUploadEndMarker;
    if (isMarker && n == kRecordCount + 1) return UploadResult::Complete;
    if (isMarker || n > kRecordCount) return UploadResult::OutOfOrder;
    c.list[n] = record;
    Tell(c, ProgressPhase::RecordReceived, n);
  }
}

bool WaitForRecordReady(LinkContext& c) {
  // The buffer was emptied before the record went out: whatever is waiting
  // now came after it, and a "!" among it is the unit's answer.
  const double start = c.host.Now();
  for (;;) {
    if (c.link.ReceivedCount() >= 1) {
      if (IsReadyMark(c.link.TakeInput())) return true;
      continue;
    }
    if (c.host.Now() >= start + kRecordReadyLimitSeconds || !c.link.IsOpen()) return false;
    c.host.LetEventsRunUntil(start + kRecordReadyLimitSeconds);
  }
}

DownloadResult DownloadParameterList(LinkContext& c, int& recordsSent) {
  recordsSent = 0;
  auto closeIfOpen = [&] {
    if (c.link.IsOpen()) c.link.Close();
  };

  Tell(c, ProgressPhase::DownloadWaiting);
  switch (WaitForReady(c, kDownloadPollLimitSeconds)) {
    case ReadyResult::TimedOut:
      closeIfOpen();
      return DownloadResult::NotReady;
    case ReadyResult::PortClosed:
      return DownloadResult::PortLost;
    case ReadyResult::Ready:
      break;
  }

  // Whatever arrived before a piece goes out is stale; a "!" that arrives
  // after it is the answer, however late the PC looks for it.
  c.link.DiscardInput();
  c.link.Send("<");
  Tell(c, ProgressPhase::DownloadRequested);
  for (int n = 1; n <= kRecordCount; ++n) {
    // A port that closed between records means records were not all
    // delivered: that is a failed store, reported as a record time-out, never
    // passed off as a completed download.
    if (!c.link.IsOpen() || !WaitForRecordReady(c)) {
      closeIfOpen();
      return DownloadResult::RecordTimedOut;
    }
    Tell(c, ProgressPhase::RecordSending, n);
    c.link.DiscardInput();
    c.link.Send(c.list[n]);
    recordsSent = n;
  }
  // The device takes its time to settle the last record; what it says in
  // this second is not read.
  const double pauseEnd = c.host.Now() + kPauseAfterLastRecordSeconds;
  while (c.host.Now() < pauseEnd) c.host.LetEventsRunUntil(pauseEnd);
  c.link.Close();
  return DownloadResult::Completed;
}

}  // namespace dialset
