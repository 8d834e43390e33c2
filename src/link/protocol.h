#pragma once
#include <string>
#include <string_view>

#include "link/host.h"
#include "link/serial_link.h"
#include "model/parameter_list.h"
#include "seams/screen.h"

namespace dialset {

// What the protocol operations work with. They show status texts and raise
// indicator flags only through the Screen, and never touch a widget.
struct LinkContext {
  SerialLink& link;
  Host& host;
  Screen& screen;
  ParameterList& list;
};

enum class ReadyResult { Ready, TimedOut, PortClosed };

// Polls with "?" (at most one per poll tick; the first at once when the tick
// is already raised) until a lone "!" arrives or the limit passes.
ReadyResult WaitForReady(LinkContext& c, double limitSeconds);

enum class VersionResult { Received, TimedOut, OutOfOrder, PortClosed };

struct VersionAnswer {
  VersionResult result;
  std::string text;  // on Received: what TxtDeviceSoftVersion now holds
};

// Sends "^", then raises UploadStreaming and shows requestStatus; receives
// the version record (cell 60, status "UpLoading Device Soft Version    ")
// and the end marker, both within the limit counted from the request. On
// Received the version box shows cell 60.
VersionAnswer ReadDeviceVersion(LinkContext& c, double limitSeconds,
                                std::string_view requestStatus);

// Equal after dropping every character of code 32 or below from both.
bool CompareSoftVersions(std::string_view device, std::string_view pc);

enum class UploadResult { Complete, TimedOut, OutOfOrder, PortClosed };

// Sends ">", raises UploadStreaming, shows "Uploading Data..", then takes 24
// records into cells 1 to 24 ("Uploading Parameter Nr = n" after each) and
// the end marker as the 25th, all within 10 seconds of the request. Shows no
// message: the caller reports the result.
UploadResult UploadParameterList(LinkContext& c);

enum class DownloadResult { Completed, NotReady, RecordTimedOut, PortLost };

// The whole download of cells 1 to 24 with its status texts, its two
// time-out messages (title "Store into Device"), its indicator flags, the
// pause after the last record and the closing of the port.
DownloadResult DownloadParameterList(LinkContext& c);
// The same, telling how many records went out.
DownloadResult DownloadParameterList(LinkContext& c, int& recordsSent);

// Waits up to 5 seconds for a lone "!" before a record.
bool WaitForRecordReady(LinkContext& c);

}  // namespace dialset
