#include "cli/unit_look.h"

#include "cli/quiet_cut_link.h"
#include "link/protocol.h"

namespace dialset {

namespace {

// How long a look waits for the unit's answer to its polls: far longer than
// a unit takes, so a busy PC never takes a present unit for a missing one.
constexpr double kAnswerLimitSeconds = 2.0;
// How long a unit that is sending its records may fall quiet before the
// look takes it for pulled: it sends a record every few hundredths of a
// second.
constexpr double kQuietLimitSeconds = 1.0;

// An answer that came while the PC was too busy to see it before the limit
// still tells that a unit is there. The answers to the look's other polls
// may still be on their way then; how many is not known here, so they are
// awaited as WaitForReady awaits them after its mark: none may fall into the
// records asked for next.
bool AnswerArrivedLate(SerialLink& link, Host& host) {
  if (!link.IsOpen()) return false;
  host.LetEventsRunUntil(host.Now());
  if (!link.IsOpen() || link.ReceivedCount() == 0 ||
      link.TakeInput().find('!') == std::string::npos)
    return false;
  const double othersDue = host.Now() + kAnswersInFlightSeconds;
  while (link.IsOpen() && host.Now() < othersDue) host.LetEventsRunUntil(othersDue);
  return true;
}

}  // namespace

UnitLook LookAtUnit(SerialLink& link, Host& host, const std::filesystem::path& device, int port,
                    bool readRecords) {
  UnitLook look;
  std::error_code error;
  if (!std::filesystem::exists(device, error)) return look;
  if (link.Open(port) != OpenResult::Ok) return look;
  // A look shows nothing: its steps go to an observer that listens to none.
  LinkObserver silent;
  ParameterList list;
  LinkContext c{link, host, list, silent};
  const ReadyResult ready = WaitForReady(c, kAnswerLimitSeconds);
  if (ready == ReadyResult::Ready) {
    look.answers = true;
  } else if (ready == ReadyResult::TimedOut) {
    look.answers = AnswerArrivedLate(link, host);
  }
  // A unit that answered, even just after the limit, is read at once: the
  // next look would come only after another poll.
  if (look.answers && readRecords) {
    QuietCutLink watched(link, host, kQuietLimitSeconds);
    LinkContext reading{watched, host, list, silent};
    if (UploadParameterList(reading) == UploadResult::Complete) {
      look.records = RecordsOf(list);
    } else {
      while (look.recordsBeforeFailure < kRecordCount &&
             !list[look.recordsBeforeFailure + 1].empty())
        ++look.recordsBeforeFailure;
    }
  }
  link.Close();
  return look;
}

}  // namespace dialset
