// One look of the batch at the port, over a real pseudo-terminal to dialsim,
// that finds a unit plugged in while it polls (dialsim's SIGUSR1 pulls the
// unit, SIGUSR2 plugs in the next): the unit's records are asked for after
// the short wait for the answers to the look's other polls, with nothing of
// the wait left in them.
#include <signal.h>

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "cli/unit_look.h"
#include "device_model.h"
#include "link/qt_serial_link.h"
#include "pty_support.h"

namespace dialset::test {
namespace {

using Log = std::vector<DialsimProcess::LogLine>;

class LookPtyTest : public PtyTest {
 protected:
  LookPtyTest() : PtyTest("dialset_look") {}

  void Signal(int signal) {
    ASSERT_EQ(::kill(static_cast<pid_t>(dialsim_->ProcessId()), signal), 0);
  }

  // Waits until dialsim has logged `what`.
  bool AwaitLogged(const std::string& what) {
    for (int i = 0; i < 200; ++i) {
      const Log log = dialsim_->Log();
      if (std::any_of(log.begin(), log.end(), [&](const auto& l) { return l.what == what; }))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

// The index of the first line from `from` on that is `what` and holds `byte`
// (any line that is `what` when `byte` is 0); the log's size when there is
// none.
size_t Find(const Log& log, size_t from, const std::string& what, char byte = 0) {
  for (size_t i = from; i < log.size(); ++i)
    if (log[i].what == what && (byte == 0 || log[i].bytes.find(byte) != std::string::npos))
      return i;
  return log.size();
}

size_t Count(const Log& log, size_t from, size_t to, const std::string& what, char byte) {
  size_t count = 0;
  for (size_t i = from; i < to && i < log.size(); ++i)
    if (log[i].what == what)
      count += static_cast<size_t>(std::count(log[i].bytes.begin(), log[i].bytes.end(), byte));
  return count;
}

TEST_F(LookPtyTest, AUnitPluggedInMidLookIsAskedForItsRecordsAfterItsOwnAnswersOnly) {
  StartDialsim();
  Signal(SIGUSR1);
  ASSERT_TRUE(AwaitLogged("unplugged"));
  QtSerialLink link(folder_);
  // Half a second into the look's two seconds of polling.
  QTimer::singleShot(550, [&] { Signal(SIGUSR2); });

  const UnitLook look = LookAtUnit(link, host_, dialsim_->LinkPath(), 1, /*readRecords=*/true);

  ASSERT_TRUE(look.answers);
  ASSERT_TRUE(look.records.has_value());
  const sim::DeviceRecords unit = sim::DeviceModel::DefaultRecords();
  for (int n = 0; n < kRecordCount; ++n) EXPECT_EQ((*look.records)[n], unit[n]) << n + 1;

  const Log log = dialsim_->Log();
  const size_t plugged = Find(log, 0, "plugged");
  ASSERT_LT(plugged, log.size());
  const size_t request = Find(log, plugged, "in", '>');
  ASSERT_LT(request, log.size());
  // The look polled into the silent line before the unit came.
  EXPECT_GE(Count(log, Find(log, 0, "unplugged"), plugged, "in", '?'), 3u);
  // The unit heard one poll and answered it; no other poll went out, and no
  // "!" came after the request: the records are the unit's alone.
  EXPECT_EQ(Count(log, plugged, request, "in", '?'), 1u);
  EXPECT_EQ(Count(log, plugged, request, "out", '!'), 1u);
  EXPECT_EQ(Count(log, request, log.size(), "out", '!'), 0u);
}

}  // namespace
}  // namespace dialset::test
