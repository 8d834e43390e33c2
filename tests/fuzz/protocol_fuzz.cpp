// The protocol operations against a far end that sends arbitrary bytes at
// arbitrary simulated times and may hang up: every operation returns within
// its limits, polls a whole tick apart and never leaves a due poll out, reads
// what has arrived before asking again, throws nothing away between a
// request and its answer, takes into the parameter list exactly the records
// the answer holds, and leaves the port and the screen as the commands
// expect.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_require.h"
#include "line_script.h"
#include "link/protocol.h"
#include "script_link.h"
#include "support/recording_screen.h"
#include "support/shown_protocol.h"
#include "support/sim_host.h"

namespace dialset::fuzz {
namespace {

constexpr double kTick = 0.1;
constexpr double kSlack = kTick + 1e-9;  // a wait notices its end at the next event
// Two clock readings this close are one moment: a sum of tenths in floating
// point may land a hair to either side of the exact value.
constexpr double kMoment = 1e-6;
constexpr double kAnswersInFlight = 0.2;  // how long the answers to open polls are awaited
constexpr double kUploadLimit = 10;
constexpr double kDownloadWaitLimit = 5;  // the poll before "<" and each record wait
constexpr double kPauseAfterLastRecord = 1;
constexpr size_t kVersionLength = 12;
const std::string kVersionMarker(kVersionLength, '-');
const std::string kUploadMarker(kRecordLength, '-');
const std::string kStoreTitle = "Store into Device";
const std::string kNotReadyMessage =
    "message:" + kStoreTitle + "|  TIMEOUT !       Check Serial Connection !  ";
const std::string kRecordTimeoutMessage =
    "message:" + kStoreTitle + "|  TIMEOUT!   Check Serial Connection ! (Waiting for Ready ...)  ";

std::string Sentinel(int cell) {
  return "cell " + std::to_string(cell);
}

// Cells 1 to 24 hold distinct records for a download to send; every other
// cell a short text that no operation may put there.
ParameterList StartingList() {
  ParameterList list;
  for (int cell = 0; cell < ParameterList::kCellCount; ++cell) list[cell] = Sentinel(cell);
  for (int n = 1; n <= kRecordCount; ++n) {
    std::string record = "Record " + std::to_string(n) + " ";
    record.resize(kRecordLength, static_cast<char>('a' + n));
    list[n] = record;
  }
  return list;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

size_t MarksIn(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '!'));
}

struct Run {
  test::SimHost host;
  test::RecordingScreen screen;
  ParameterList list = StartingList();
  const ParameterList before = list;
  ScriptLink link;
  // The operations' steps and the store's download messages, shown as a
  // device command shows them.
  test::ShownProtocol shown{screen};
  LinkContext context = shown.Context(link, host, list);
  const bool pollTickAtStart;

  explicit Run(const ProtocolCase& c)
      : link(host, c.steps, c.portOpenAtStart), pollTickAtStart(c.pollTickAtStart) {
    host.onTick = [this] { ++link.ticks; };
    if (c.pollTickAtStart) host.SetPollTick();
  }

  bool OnlyCellsChanged(int first, int last) const {
    for (int cell = 0; cell < ParameterList::kCellCount; ++cell)
      if ((cell < first || cell > last) && list[cell] != before[cell]) return false;
    return true;
  }
  size_t TakenCharacters(size_t takes) const {
    size_t characters = 0;
    for (size_t i = 0; i < takes; ++i) characters += link.taken[i].bytes.size();
    return characters;
  }
  // Characters that reached the port before `moment` (or at it, with `atToo`).
  size_t ArrivedBefore(double moment, bool atToo) const {
    size_t characters = 0;
    for (const auto& a : link.arrived)
      if (a.at < moment || (atToo && a.at <= moment)) characters += a.characters;
    return characters;
  }
};

// One wait for the unit's ready mark: the first `sends` pieces sent are its
// polls and the first `takes` takes its reads. It ended at `end`, with
// `waiting` characters left unread and the port open or not.
struct PollPhase {
  size_t sends;
  size_t takes;
  double end;
  size_t waiting;
  bool openAtEnd;
};

void CheckPolling(const Run& r, ReadyResult result, double limit, const PollPhase& phase) {
  const auto& sent = r.link.sent;
  const auto& taken = r.link.taken;
  // Polls only, each while the port is open and nothing is waiting to be
  // read: what has arrived is looked at before the unit is asked again.
  for (size_t i = 0; i < phase.sends; ++i) {
    FUZZ_REQUIRE(sent[i].bytes == "?");
    FUZZ_REQUIRE(sent[i].portOpen);
    FUZZ_REQUIRE(sent[i].waiting == 0);
    if (i > 0) FUZZ_REQUIRE(sent[i].at - sent[i - 1].at >= kTick - kMoment);
  }
  for (size_t i = 0; i < phase.takes; ++i) FUZZ_REQUIRE(taken[i].sendsBefore <= phase.sends);

  // The first lone "!" ends the polling; nothing else counts as one.
  std::optional<size_t> mark;
  for (size_t i = 0; i < phase.takes && !mark; ++i)
    if (taken[i].bytes == "!") mark = i;
  FUZZ_REQUIRE((result == ReadyResult::Ready) == mark.has_value());
  const double pollingEnd = mark                              ? taken[*mark].at
                            : result == ReadyResult::TimedOut ? limit
                                                              : phase.end;

  // No poll that was due is left out: the first goes out at once when the
  // tick is raised at the start (else at the first tick), each further one
  // a tick after the one before, until the polling ends.
  double previous = r.pollTickAtStart ? -kTick : 0;
  for (size_t i = 0; i < phase.sends; ++i) {
    FUZZ_REQUIRE(sent[i].at - previous <= kTick + kMoment);
    previous = sent[i].at;
  }
  FUZZ_REQUIRE(pollingEnd - previous <= kTick + kMoment);

  switch (result) {
    case ReadyResult::Ready: {
      const double markAt = taken[*mark].at;
      FUZZ_REQUIRE(markAt < limit);
      FUZZ_REQUIRE(taken[*mark].sendsBefore == phase.sends);  // no poll after the mark
      // The answers to polls still open are awaited for a while and dropped:
      // reads stop once as many further marks came as polls were open.
      size_t marks = 0;
      for (size_t i = 0; i <= *mark; ++i) marks += MarksIn(taken[i].bytes);
      const long owed = static_cast<long>(phase.sends) - static_cast<long>(marks);
      long owedLeft = owed;
      for (size_t i = *mark + 1; i < phase.takes; ++i) {
        FUZZ_REQUIRE(owedLeft > 0);
        FUZZ_REQUIRE(taken[i].at <= markAt + kAnswersInFlight + kMoment);
        owedLeft -= static_cast<long>(MarksIn(taken[i].bytes));
      }
      FUZZ_REQUIRE(phase.end >= markAt);
      FUZZ_REQUIRE(phase.end <= markAt + kAnswersInFlight + kMoment);
      if (owed <= 0) {
        FUZZ_REQUIRE(phase.end == markAt);
      } else if (owedLeft <= 0) {
        FUZZ_REQUIRE(phase.end == taken[phase.takes - 1].at);  // no waiting once all came
      } else if (phase.openAtEnd) {
        // Still owed, port open: the wait ran its whole time and read
        // everything that came in it.
        FUZZ_REQUIRE(phase.end >= markAt + kAnswersInFlight - kMoment);
        FUZZ_REQUIRE(phase.waiting == 0);
      }
      break;
    }
    case ReadyResult::TimedOut:
      FUZZ_REQUIRE(phase.end >= limit && phase.end <= limit + kSlack);
      // Everything that came within the limit was read, so no lone mark
      // was passed over.
      FUZZ_REQUIRE(r.TakenCharacters(phase.takes) == r.ArrivedBefore(limit, false));
      break;
    case ReadyResult::PortClosed:
      FUZZ_REQUIRE(!phase.openAtEnd);
      FUZZ_REQUIRE(phase.end < limit);
      break;
  }
}

const char* CheckWaitForReady(Run& r, double limit) {
  const ReadyResult result = WaitForReady(r.context, limit);
  const double took = r.host.Now();
  FUZZ_REQUIRE(took <= limit + kAnswersInFlight);
  // The wait starts on an empty buffer and throws nothing away after that.
  FUZZ_REQUIRE(r.link.discarded.size() == 1 && r.link.discarded[0].sendsBefore == 0 &&
               r.link.discarded[0].at == 0);
  FUZZ_REQUIRE(r.OnlyCellsChanged(1, 0));
  FUZZ_REQUIRE(r.screen.Messages().empty());
  FUZZ_REQUIRE(r.screen.status.empty());
  CheckPolling(r, result, limit,
               {r.link.sent.size(), r.link.taken.size(), took, r.link.Waiting(), r.link.IsOpen()});
  const char* names[] = {"Ready", "TimedOut", "PortClosed"};
  return names[static_cast<int>(result)];
}

// The request goes out on an empty buffer, and nothing is thrown away after
// it: the answer is everything that arrives.
void CheckOneRequest(const Run& r, const std::string& request) {
  FUZZ_REQUIRE(r.link.sent.size() == 1 && r.link.sent[0].bytes == request);
  FUZZ_REQUIRE(r.link.sent[0].waiting == 0);
  FUZZ_REQUIRE(r.link.discarded.size() == 1 && r.link.discarded[0].sendsBefore == 0);
}

const char* CheckReadDeviceVersion(Run& r, double limit) {
  const VersionAnswer answer = r.shown.ReadDeviceVersion(r.context, limit, "asked");
  const double took = r.host.Now();
  const auto& taken = r.link.taken;
  FUZZ_REQUIRE(took <= limit + kSlack);
  CheckOneRequest(r, "^");
  FUZZ_REQUIRE(r.OnlyCellsChanged(kVersionCell, kVersionCell));
  FUZZ_REQUIRE(r.screen.Messages().empty());
  FUZZ_REQUIRE(r.screen.flags.UploadStreaming);
  // At most two reads, the record and the rest of its marker, each of
  // everything waiting once enough characters are there, and each within
  // the limit.
  FUZZ_REQUIRE(taken.size() <= 2);
  for (const auto& t : taken) FUZZ_REQUIRE(t.at <= limit);

  // What the answer must be, from what was read. The first read holds the
  // record, 12 characters or more, and may not start with the marker;
  // dashes behind its first 12 characters are the start of the marker (12
  // at most). A marker still short of 12 dashes is completed by the second
  // read, which must end with the whole marker: what stands before it is
  // the rest of a long record.
  std::optional<VersionResult> expected;  // empty: the wait ended first
  std::optional<std::string> record;
  size_t needed = kVersionLength;  // characters the last wait was for
  if (!taken.empty()) {
    const std::string& first = taken[0].bytes;
    FUZZ_REQUIRE(first.size() >= kVersionLength);
    if (first.compare(0, kVersionLength, kVersionMarker) == 0) {
      expected = VersionResult::OutOfOrder;
      FUZZ_REQUIRE(taken.size() == 1);
    } else {
      size_t dashes = 0;
      while (dashes < kVersionMarker.size() && dashes < first.size() - kVersionLength &&
             first[first.size() - 1 - dashes] == '-')
        ++dashes;
      record = first.substr(0, first.size() - dashes);
      needed = kVersionMarker.size() - dashes;
      if (needed == 0) {
        expected = VersionResult::Received;
        FUZZ_REQUIRE(taken.size() == 1);
      } else if (taken.size() == 2) {
        FUZZ_REQUIRE(taken[1].bytes.size() >= needed);
        expected = EndsWith(std::string(dashes, '-') + taken[1].bytes, kVersionMarker)
                       ? VersionResult::Received
                       : VersionResult::OutOfOrder;
      }
    }
  }
  if (expected) {
    FUZZ_REQUIRE(answer.result == *expected);
  } else {
    FUZZ_REQUIRE(answer.result == VersionResult::TimedOut ||
                 answer.result == VersionResult::PortClosed);
  }
  FUZZ_REQUIRE(r.list[kVersionCell] == (record ? *record : r.before[kVersionCell]));
  FUZZ_REQUIRE(r.screen.status == (record ? "UpLoading Device Soft Version    " : "asked"));

  switch (answer.result) {
    case VersionResult::Received:
      FUZZ_REQUIRE(took <= limit);
      FUZZ_REQUIRE(answer.text == record->substr(0, kVersionLength));
      FUZZ_REQUIRE(answer.text == r.screen.deviceSoftVersion);
      break;
    case VersionResult::TimedOut:
      FUZZ_REQUIRE(took > limit);
      // The limit ended a wait that still lacked characters: fewer than it
      // needed of those that came within the limit were left unread.
      FUZZ_REQUIRE(r.ArrivedBefore(limit, true) - r.TakenCharacters(taken.size()) < needed);
      break;
    case VersionResult::OutOfOrder:
      FUZZ_REQUIRE(took <= limit);
      break;
    case VersionResult::PortClosed:
      FUZZ_REQUIRE(!r.link.IsOpen());
      FUZZ_REQUIRE(took <= limit);
      break;
  }
  if (answer.result != VersionResult::Received) FUZZ_REQUIRE(r.screen.deviceSoftVersion.empty());
  const char* names[] = {"Received", "TimedOut", "OutOfOrder", "PortClosed"};
  return names[static_cast<int>(answer.result)];
}

const char* CheckUpload(Run& r) {
  const UploadResult result = UploadParameterList(r.context);
  const double took = r.host.Now();
  const auto& taken = r.link.taken;
  FUZZ_REQUIRE(took <= kUploadLimit + kSlack);
  CheckOneRequest(r, ">");
  FUZZ_REQUIRE(r.OnlyCellsChanged(1, kRecordCount));
  FUZZ_REQUIRE(r.screen.Messages().empty());
  FUZZ_REQUIRE(r.screen.flags.UploadStreaming);
  for (const auto& t : taken) FUZZ_REQUIRE(!t.bytes.empty() && t.at <= kUploadLimit);

  // What the answer must be, from what was read: records of 24 characters
  // cut in order from everything read, the 25th the marker.
  std::string answer;
  for (const auto& t : taken) answer += t.bytes;
  const size_t length = kRecordLength;
  std::optional<UploadResult> expected;  // empty: the wait ended first
  int records = 0;                       // cells written
  for (int n = 1; (static_cast<size_t>(n) * length) <= answer.size(); ++n) {
    const std::string piece = answer.substr((static_cast<size_t>(n) - 1) * length, length);
    const bool isMarker = piece == kUploadMarker;
    if (isMarker && n == kRecordCount + 1) {
      expected = UploadResult::Complete;
      break;
    }
    if (isMarker || n > kRecordCount) {
      expected = UploadResult::OutOfOrder;
      break;
    }
    records = n;
    FUZZ_REQUIRE(r.list[n] == piece);
  }
  for (int n = records + 1; n <= kRecordCount; ++n) FUZZ_REQUIRE(r.list[n] == r.before[n]);
  if (expected) {
    FUZZ_REQUIRE(result == *expected);
  } else {
    FUZZ_REQUIRE(result == UploadResult::TimedOut || result == UploadResult::PortClosed);
  }
  // Nothing is read once the answer is decided: the last read was needed
  // for the piece that decided it (or for the one still awaited).
  const size_t needed = static_cast<size_t>(records + 1) * length;
  if (!taken.empty()) FUZZ_REQUIRE(answer.size() - taken.back().bytes.size() < needed);
  FUZZ_REQUIRE(
      r.screen.status ==
      (records > 0 ? "Uploading Parameter Nr = " + std::to_string(records) : "Uploading Data.."));

  switch (result) {
    case UploadResult::Complete:
    case UploadResult::OutOfOrder:
      FUZZ_REQUIRE(took <= kUploadLimit);
      break;
    case UploadResult::TimedOut:
      FUZZ_REQUIRE(took > kUploadLimit);
      // The limit only ended a wait for characters still to come:
      // everything that came within it was read.
      FUZZ_REQUIRE(answer.size() == r.ArrivedBefore(kUploadLimit, true));
      break;
    case UploadResult::PortClosed:
      FUZZ_REQUIRE(!r.link.IsOpen());
      FUZZ_REQUIRE(took <= kUploadLimit);
      break;
  }
  const char* names[] = {"Complete", "TimedOut", "OutOfOrder", "PortClosed"};
  return names[static_cast<int>(result)];
}

const char* CheckDownload(Run& r) {
  const DownloadResult result = r.shown.DownloadParameterList(r.context);
  const double took = r.host.Now();
  const ScriptLink& link = r.link;
  const auto& sent = link.sent;
  const auto& taken = link.taken;

  FUZZ_REQUIRE(!link.IsOpen());
  FUZZ_REQUIRE(!r.screen.flags.DownloadBusy && !r.screen.flags.DownloadStreaming);
  FUZZ_REQUIRE(r.OnlyCellsChanged(1, 0));
  if (result != DownloadResult::PortLost) FUZZ_REQUIRE(r.screen.status.empty());
  FUZZ_REQUIRE(took <= kDownloadWaitLimit * (kRecordCount + 1) + kAnswersInFlight +
                           kPauseAfterLastRecord + (kRecordCount + 2) * kSlack);

  // What went out: polls, then "<", then records 1, 2, ... each as one piece.
  size_t request = sent.size();
  for (size_t i = 0; i < sent.size(); ++i)
    if (sent[i].bytes != "?") {
      request = i;
      break;
    }
  const bool requested = request < sent.size();
  FUZZ_REQUIRE(requested ==
               (result == DownloadResult::Completed || result == DownloadResult::RecordTimedOut));
  if (requested) FUZZ_REQUIRE(sent[request].bytes == "<");
  const size_t records = requested ? sent.size() - request - 1 : 0;
  FUZZ_REQUIRE(records <= static_cast<size_t>(kRecordCount));

  // The buffer is emptied when the poll starts and just before "<" and each
  // record go out, and at no other time: a "!" that comes after a piece is
  // its answer, however late the PC looks.
  FUZZ_REQUIRE(link.discarded.size() == 1 + (requested ? 1 + records : 0));
  FUZZ_REQUIRE(link.discarded[0].at == 0 && link.discarded[0].sendsBefore == 0 &&
               link.discarded[0].takesBefore == 0);
  for (size_t m = 1; m < link.discarded.size(); ++m) {
    const auto& d = link.discarded[m];
    const size_t piece = request + m - 1;
    FUZZ_REQUIRE(d.sendsBefore == piece && d.at == sent[piece].at);
    FUZZ_REQUIRE(d.takesBefore == taken.size() || taken[d.takesBefore].sendsBefore > piece);
    FUZZ_REQUIRE(sent[piece].waiting == 0);
  }

  // The poll before "<", as a wait for the ready mark of its own.
  size_t pollTakes = 0;
  while (pollTakes < taken.size() && taken[pollTakes].sendsBefore <= request) ++pollTakes;
  const ReadyResult ready = requested                            ? ReadyResult::Ready
                            : result == DownloadResult::NotReady ? ReadyResult::TimedOut
                                                                 : ReadyResult::PortClosed;
  CheckPolling(r, ready, kDownloadWaitLimit,
               {request, pollTakes, requested ? sent[request].at : took,
                requested ? link.discarded[1].dropped : link.Waiting(),
                requested ? sent[request].portOpen : result != DownloadResult::PortLost});

  // Each record goes out on the port still open, within a record wait's
  // limit of the piece before, and only once that wait read a lone "!":
  // the wait ends at the first.
  auto marksRead = [&](size_t sendsBefore, bool lastIsMark) {
    size_t lone = 0;
    const ScriptLink::Taken* last = nullptr;
    for (const auto& t : taken)
      if (t.sendsBefore == sendsBefore) {
        FUZZ_REQUIRE(!t.bytes.empty());
        lone += t.bytes == "!";
        last = &t;
      }
    if (lastIsMark) FUZZ_REQUIRE(lone == 1 && last->bytes == "!");
    return lone;
  };
  for (size_t k = 0; k < records; ++k) {
    const size_t index = request + 1 + k;
    const auto& piece = sent[index];
    FUZZ_REQUIRE(piece.bytes == r.list[static_cast<int>(k) + 1]);
    FUZZ_REQUIRE(piece.portOpen);
    FUZZ_REQUIRE(piece.at - sent[index - 1].at <= kDownloadWaitLimit + kSlack);
    marksRead(index, true);
  }

  const auto messages = r.screen.Messages();
  switch (result) {
    case DownloadResult::Completed:
      FUZZ_REQUIRE(records == static_cast<size_t>(kRecordCount));
      FUZZ_REQUIRE(messages.empty());
      // The port stays open a second after the last record, and nothing
      // the device says in that second is read.
      FUZZ_REQUIRE(link.closedAt >= sent.back().at + kPauseAfterLastRecord - kMoment &&
                   link.closedAt <= sent.back().at + kPauseAfterLastRecord + kMoment);
      FUZZ_REQUIRE(took == link.closedAt);
      FUZZ_REQUIRE(taken.back().sendsBefore < sent.size());
      break;
    case DownloadResult::NotReady:
      FUZZ_REQUIRE(messages.size() == 1 && messages[0] == kNotReadyMessage);
      FUZZ_REQUIRE(link.closedAt == took || link.closedAt < 0);
      break;
    case DownloadResult::RecordTimedOut: {
      FUZZ_REQUIRE(records < static_cast<size_t>(kRecordCount));
      FUZZ_REQUIRE(messages.size() == 1 && messages[0] == kRecordTimeoutMessage);
      // The wait that failed read no lone "!"; when the port was still open
      // (the PC closed it) it ran its whole limit and left nothing unread.
      FUZZ_REQUIRE(marksRead(sent.size(), false) == 0);
      const double waitStart = sent.back().at;
      FUZZ_REQUIRE(took <= waitStart + kDownloadWaitLimit + kSlack);
      if (link.closedAt >= 0) {
        FUZZ_REQUIRE(link.closedAt == took);
        FUZZ_REQUIRE(took >= waitStart + kDownloadWaitLimit - kMoment);
        FUZZ_REQUIRE(link.Waiting() == 0);
      }
      break;
    }
    case DownloadResult::PortLost:
      FUZZ_REQUIRE(messages.empty());
      FUZZ_REQUIRE(link.closedAt < 0);  // the line went, the PC closed nothing
      break;
  }
  const char* names[] = {"Completed", "NotReady", "RecordTimedOut", "PortLost"};
  return names[static_cast<int>(result)];
}

// With DIALSET_FUZZ_TRACE set, each input tells how it went: for checking
// what a seed does, or reading a crash.
void Trace(Run& r, const char* operation, const char* result) {
  if (!std::getenv("DIALSET_FUZZ_TRACE")) return;
  std::fprintf(stderr, "%s -> %s at %.3f s; sent %zu pieces, took %zu times; status \"%s\"\n",
               operation, result, r.host.Now(), r.link.sent.size(), r.link.taken.size(),
               r.screen.status.c_str());
}

}  // namespace
}  // namespace dialset::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dialset::fuzz;
  const ProtocolCase c = DecodeCase(data, size);
  Run run(c);
  const double limit = LimitChoices()[static_cast<size_t>(c.limitIndex)];
  // An operation that waits on far past all its limits would never return
  // in the program: the simulated host stops it here.
  run.host.giveUpAfterSeconds = 200;
  const char* operations[] = {"WaitForReady", "ReadDeviceVersion", "Upload", "Download"};
  const char* result = "";
  try {
    switch (c.operation) {
      case Operation::WaitForReady:
        result = CheckWaitForReady(run, limit);
        break;
      case Operation::ReadDeviceVersion:
        result = CheckReadDeviceVersion(run, limit);
        break;
      case Operation::Upload:
        result = CheckUpload(run);
        break;
      case Operation::Download:
        result = CheckDownload(run);
        break;
    }
  } catch (const std::logic_error& e) {
    Fail(e.what(), __FILE__, __LINE__);
  }
  Trace(run, operations[static_cast<int>(c.operation)], result);
  return 0;
}
