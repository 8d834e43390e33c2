#pragma once
#include <string>
#include <string_view>

#include "link/host.h"
#include "link/link_observer.h"
#include "link/serial_link.h"
#include "model/parameter_list.h"

namespace dialset {

// What the protocol operations work with. They show nothing: they return
// what happened and tell each step to the observer as it happens.
struct LinkContext {
  SerialLink& link;
  Host& host;
  ParameterList& list;
  LinkObserver& observer;
};

// The version box keeps this many characters of what the unit sends.
inline constexpr int kUnitVersionLength = 12;

enum class ReadyResult { Ready, TimedOut, PortClosed };

// How long the answers to polls still in flight are awaited after the ready
// mark: two tick intervals, longer than a unit takes to answer. A unit or a
// line that stalled answers every poll it heard at once when it goes on, so
// every poll of the wait counts as owed, however long the line was silent.
inline constexpr double kAnswersInFlightSeconds = 0.2;

// Polls with "?" (at most one per poll tick; the first at once when the tick
// is already raised) until a lone "!" arrives or the limit passes.
ReadyResult WaitForReady(LinkContext& c, double limitSeconds);

enum class VersionResult { Received, TimedOut, OutOfOrder, PortClosed };

struct VersionAnswer {
  VersionResult result;
  // On Received: what the unit sent as its version (cell 60), cut to the 12
  // characters of a version record.
  std::string text;
};

// Sends "^" (VersionRequested), receives the version record into cell 60
// (VersionRecordReceived) and the end marker (VersionReceived with the text),
// both within the limit counted from the request.
VersionAnswer ReadDeviceVersion(LinkContext& c, double limitSeconds);

// Equal after dropping every character of code 32 or below from both.
bool CompareSoftVersions(std::string_view device, std::string_view pc);

enum class UploadResult { Complete, TimedOut, OutOfOrder, PortClosed };

// Sends ">" (UploadRequested), then takes 24 records into cells 1 to 24
// (RecordReceived n after each) and the end marker as the 25th, all within
// 10 seconds of the request.
UploadResult UploadParameterList(LinkContext& c);

enum class DownloadResult { Completed, NotReady, RecordTimedOut, PortLost };

// The whole download of cells 1 to 24: the wait for the unit's ready mark
// (DownloadWaiting), "<" (DownloadRequested), each record after the unit's
// mark (RecordSending n), the pause after the last record. The port is
// closed when the download ends, whether it completed or timed out; a port
// lost during the first wait is left as it is (PortLost).
// `recordsSent` tells how many records went out.
DownloadResult DownloadParameterList(LinkContext& c, int& recordsSent);

// Waits up to 5 seconds for a lone "!" before a record.
bool WaitForRecordReady(LinkContext& c);

}  // namespace dialset
