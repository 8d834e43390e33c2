// The protocol operations against a far end that sends arbitrary bytes at
// arbitrary simulated times and may hang up: every operation returns within
// its limits, keeps to one poll per tick, takes nothing but whole records
// into the parameter list, and leaves the port and the screen as the
// commands expect.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fuzz_require.h"
#include "line_script.h"
#include "link/protocol.h"
#include "script_link.h"
#include "support/recording_screen.h"
#include "support/sim_host.h"

namespace dialset::fuzz {
namespace {

constexpr double kTick = 0.1;
constexpr double kSlack = kTick + 1e-9;  // a wait notices its end at the next event
constexpr double kUploadLimit = 10;
constexpr double kDownloadWaitLimit = 5;  // the poll before "<" and each record wait
constexpr double kPauseAfterLastRecord = 1;
const std::string kVersionMarker(12, '-');
const std::string kUploadMarker(24, '-');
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

struct Run {
  test::SimHost host;
  test::RecordingScreen screen;
  ParameterList list = StartingList();
  const ParameterList before = list;
  ScriptLink link;
  LinkContext context{link, host, screen, list};

  explicit Run(const ProtocolCase& c) : link(host, c.steps, c.portOpenAtStart) {
    host.onTick = [this] { ++link.ticks; };
    if (c.pollTickAtStart) host.SetPollTick();
  }

  bool OnlyCellsChanged(int first, int last) const {
    for (int cell = 0; cell < ParameterList::kCellCount; ++cell)
      if ((cell < first || cell > last) && list[cell] != before[cell]) return false;
    return true;
  }
  size_t LoneMarksTaken() const {
    size_t marks = 0;
    for (const auto& t : link.taken) marks += t.bytes == "!";
    return marks;
  }
};

const char* CheckWaitForReady(Run& r, double limit) {
  const ReadyResult result = WaitForReady(r.context, limit);
  const double took = r.host.Now();
  FUZZ_REQUIRE(took <= limit + kSlack);
  for (const auto& s : r.link.sent) FUZZ_REQUIRE(s.bytes == "?");
  FUZZ_REQUIRE(r.OnlyCellsChanged(1, 0));
  FUZZ_REQUIRE(r.screen.Messages().empty());
  // A lone mark is never passed over, and nothing else counts as one.
  FUZZ_REQUIRE((result == ReadyResult::Ready) == (r.LoneMarksTaken() == 1));
  FUZZ_REQUIRE(r.LoneMarksTaken() <= 1);
  switch (result) {
    case ReadyResult::Ready:
      FUZZ_REQUIRE(r.link.taken.back().bytes == "!");
      break;
    case ReadyResult::TimedOut:
      FUZZ_REQUIRE(took >= limit);
      break;
    case ReadyResult::PortClosed:
      FUZZ_REQUIRE(!r.link.IsOpen());
      break;
  }
  const char* names[] = {"Ready", "TimedOut", "PortClosed"};
  return names[static_cast<int>(result)];
}

const char* CheckReadDeviceVersion(Run& r, double limit) {
  const VersionAnswer answer = ReadDeviceVersion(r.context, limit, "asked");
  const double took = r.host.Now();
  FUZZ_REQUIRE(took <= limit + kSlack);
  FUZZ_REQUIRE(r.link.sent.size() == 1 && r.link.sent[0].bytes == "^");
  FUZZ_REQUIRE(r.OnlyCellsChanged(kVersionCell, kVersionCell));
  FUZZ_REQUIRE(r.screen.Messages().empty());
  FUZZ_REQUIRE(r.screen.flags.UploadStreaming);
  // The version cell only ever holds a record of 12 characters or more
  // that is not the end marker.
  const std::string& cell = r.list[kVersionCell];
  if (cell != r.before[kVersionCell]) FUZZ_REQUIRE(cell.size() >= 12 && cell != kVersionMarker);
  switch (answer.result) {
    case VersionResult::Received:
      FUZZ_REQUIRE(took <= limit);
      FUZZ_REQUIRE(cell != r.before[kVersionCell]);
      FUZZ_REQUIRE(answer.text == cell.substr(0, 12));
      FUZZ_REQUIRE(answer.text == r.screen.deviceSoftVersion);
      FUZZ_REQUIRE(r.link.taken.size() >= 2 && r.link.taken.back().bytes == kVersionMarker);
      break;
    case VersionResult::TimedOut:
      FUZZ_REQUIRE(took > limit);
      break;
    case VersionResult::OutOfOrder:
      FUZZ_REQUIRE(!r.link.taken.empty());
      FUZZ_REQUIRE(r.link.taken.back().bytes.size() >= 12);
      break;
    case VersionResult::PortClosed:
      FUZZ_REQUIRE(!r.link.IsOpen());
      break;
  }
  if (answer.result != VersionResult::Received) FUZZ_REQUIRE(r.screen.deviceSoftVersion.empty());
  const char* names[] = {"Received", "TimedOut", "OutOfOrder", "PortClosed"};
  return names[static_cast<int>(answer.result)];
}

const char* CheckUpload(Run& r) {
  const UploadResult result = UploadParameterList(r.context);
  const double took = r.host.Now();
  FUZZ_REQUIRE(took <= kUploadLimit + kSlack);
  FUZZ_REQUIRE(r.link.sent.size() == 1 && r.link.sent[0].bytes == ">");
  FUZZ_REQUIRE(r.OnlyCellsChanged(1, kRecordCount));
  FUZZ_REQUIRE(r.screen.Messages().empty());
  // Cells 1 to 24 are written only with whole records, never the marker.
  int written = 0;
  for (int n = 1; n <= kRecordCount; ++n) {
    if (r.list[n] == r.before[n]) continue;
    ++written;
    FUZZ_REQUIRE(r.list[n].size() >= static_cast<size_t>(kRecordLength));
    FUZZ_REQUIRE(r.list[n] != kUploadMarker);
  }
  switch (result) {
    case UploadResult::Complete:
      FUZZ_REQUIRE(took <= kUploadLimit);
      FUZZ_REQUIRE(r.link.taken.size() >= 25 && r.link.taken.back().bytes == kUploadMarker);
      FUZZ_REQUIRE(r.screen.status == "Uploading Parameter Nr = 24");
      for (int n = 1; n <= kRecordCount; ++n)
        FUZZ_REQUIRE(r.list[n].size() >= static_cast<size_t>(kRecordLength));
      break;
    case UploadResult::TimedOut:
      FUZZ_REQUIRE(took > kUploadLimit);
      break;
    case UploadResult::OutOfOrder:
      FUZZ_REQUIRE(!r.link.taken.empty() && r.link.taken.back().bytes.size() >= 24);
      break;
    case UploadResult::PortClosed:
      FUZZ_REQUIRE(!r.link.IsOpen());
      break;
  }
  (void)written;
  const char* names[] = {"Complete", "TimedOut", "OutOfOrder", "PortClosed"};
  return names[static_cast<int>(result)];
}

const char* CheckDownload(Run& r) {
  const DownloadResult result = DownloadParameterList(r.context);
  const double took = r.host.Now();
  const ScriptLink& link = r.link;

  FUZZ_REQUIRE(!link.IsOpen());
  FUZZ_REQUIRE(!r.screen.flags.DownloadBusy && !r.screen.flags.DownloadStreaming);
  FUZZ_REQUIRE(r.OnlyCellsChanged(1, 0));
  if (result != DownloadResult::PortLost) FUZZ_REQUIRE(r.screen.status.empty());

  // What went out: polls, then "<", then records 1, 2, ... each as one piece.
  size_t request = link.sent.size();
  for (size_t i = 0; i < link.sent.size(); ++i)
    if (link.sent[i].bytes != "?") {
      request = i;
      break;
    }
  const bool requested = request < link.sent.size();
  if (requested) FUZZ_REQUIRE(link.sent[request].bytes == "<");
  const size_t records = requested ? link.sent.size() - request - 1 : 0;
  FUZZ_REQUIRE(records <= static_cast<size_t>(kRecordCount));
  for (size_t k = 0; k < records; ++k) {
    const auto& piece = link.sent[request + 1 + k];
    FUZZ_REQUIRE(piece.bytes == r.list[static_cast<int>(k) + 1]);
    FUZZ_REQUIRE(piece.portOpen);
    // Each record goes out only after a lone "!" taken since the last send.
    const size_t sendsBefore = request + 1 + k;
    bool cleared = false;
    for (const auto& t : link.taken)
      if (t.sendsBefore == sendsBefore && t.bytes == "!") cleared = true;
    FUZZ_REQUIRE(cleared);
  }
  // Between two things the PC does, no wait runs past its limit.
  double previous = 0;
  for (const auto& s : link.sent) {
    FUZZ_REQUIRE(s.at - previous <= kDownloadWaitLimit + kSlack);
    previous = s.at;
  }
  FUZZ_REQUIRE(took <= kDownloadWaitLimit * (kRecordCount + 1) + kPauseAfterLastRecord +
                           (kRecordCount + 2) * kSlack);

  const auto messages = r.screen.Messages();
  switch (result) {
    case DownloadResult::Completed:
      FUZZ_REQUIRE(records == static_cast<size_t>(kRecordCount));
      FUZZ_REQUIRE(messages.empty());
      // The port stays open a second after the last record, and nothing
      // the device says in that second is read.
      FUZZ_REQUIRE(link.closedAt >= link.sent.back().at + kPauseAfterLastRecord);
      FUZZ_REQUIRE(link.taken.empty() || link.taken.back().sendsBefore < link.sent.size());
      break;
    case DownloadResult::NotReady:
      FUZZ_REQUIRE(!requested);
      FUZZ_REQUIRE(messages.size() == 1 && messages[0] == kNotReadyMessage);
      FUZZ_REQUIRE(took >= kDownloadWaitLimit);
      break;
    case DownloadResult::RecordTimedOut:
      FUZZ_REQUIRE(requested);
      FUZZ_REQUIRE(records < static_cast<size_t>(kRecordCount));
      FUZZ_REQUIRE(messages.size() == 1 && messages[0] == kRecordTimeoutMessage);
      break;
    case DownloadResult::PortLost:
      FUZZ_REQUIRE(!requested);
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
