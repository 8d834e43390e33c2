// `dialset-cli store --each-unit` at a batch station: the program itself,
// the real serial link over a pseudo-terminal, and dialsim as the units,
// swapped behind an adapter that stays plugged in (dialsim's SIGUSR1 pulls
// the unit, SIGUSR2 plugs in the next one).
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "device_model.h"
#include "device_state_file.h"
#include "history/history_store.h"
#include "palettes/palette_fixtures.h"
#include "pty_support.h"
#include "running_cli.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class BatchLoopPtyTest : public PtyTest {
 protected:
  BatchLoopPtyTest() : PtyTest("dialset_batch") {}

  void TearDown() override {
    cli_.Kill();
    PtyTest::TearDown();
  }

  void StartBatch() {
    std::ofstream(folder_ / "ward.palette", std::ios::binary) << kFilledLine;
    ASSERT_TRUE(cli_.Start(folder_, {"store", "--port", "COM1", "ward.palette", "--each-unit"}));
  }

  void SignalUnit(int signal) {
    ASSERT_EQ(::kill(static_cast<pid_t>(dialsim_->ProcessId()), signal), 0);
  }

  // Upload requests the unit has had: the batch reads a unit to tell it
  // from the one just stored.
  size_t ReadsReceived() const {
    const std::string received = dialsim_->Received();
    return static_cast<size_t>(std::count(received.begin(), received.end(), '>'));
  }

  // Waits until the batch has read the unit `count` more times.
  bool AwaitReads(size_t count) const {
    const size_t target = ReadsReceived() + count;
    const auto giveUp = Clock::now() + RunningCli::kLineLimit;
    while (ReadsReceived() < target && Clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return ReadsReceived() >= target;
  }

  std::optional<sim::DeviceRecords> UnitHolds() const {
    return sim::LoadDeviceRecords(dialsim_->StatePath());
  }

  RunningCli cli_;
};

bool Verified(const std::string& line) {
  return line.find("\tserial SN-2024/07#A\troom 0123456789\tverified") != std::string::npos;
}

TEST_F(BatchLoopPtyTest, EveryUnitSwappedInIsStoredOnceWhateverTheUnplugTime) {
  StartDialsim();
  StartBatch();

  ASSERT_EQ(cli_.AwaitLines(1).size(), 1u) << cli_.Printed();
  const auto stored = UnitHolds();
  ASSERT_TRUE(stored.has_value());
  // Every unit plugged in holds other records than the file's until stored.
  ASSERT_NE(*stored, sim::DeviceModel::DefaultRecords());

  // Unplugged for this long, then the next unit plugged in. A poll cannot
  // see the half second (a look at the unit takes longer), nor a swap in no
  // time at all; the 2.5 s were missed when a unit counted as gone only
  // after two seconds of silence that began up to a second after the pull.
  struct Swap {
    double unplugSeconds;
  };
  const Swap swaps[] = {{0.5}, {2.5}, {6.0}, {0.0}};
  size_t units = 1;
  for (const Swap& swap : swaps) {
    SCOPED_TRACE("unplugged for " + std::to_string(swap.unplugSeconds) + " s");
    SignalUnit(SIGUSR1);
    std::this_thread::sleep_for(std::chrono::duration<double>(swap.unplugSeconds));
    SignalUnit(SIGUSR2);
    ++units;
    const auto lines = cli_.AwaitLines(units);
    ASSERT_EQ(lines.size(), units) << cli_.Printed();
    EXPECT_TRUE(Verified(lines.back())) << lines.back();
    EXPECT_EQ(UnitHolds(), stored);
  }

  // The last unit stays plugged in: the batch keeps reading it, and never
  // stores it again.
  ASSERT_TRUE(AwaitReads(3)) << "the batch stopped looking at the unit";

  ASSERT_TRUE(cli_.Signal(SIGINT));
  ASSERT_TRUE(cli_.AwaitEnd(std::chrono::seconds(30))) << "ended by its own hand";
  EXPECT_EQ(cli_.ExitCode(), 0);
  const auto lines = cli_.Lines();
  EXPECT_EQ(lines.size(), units) << cli_.Printed();
  for (const auto& line : lines) EXPECT_TRUE(Verified(line)) << line;

  // One download for each unit, and one store in the history for each.
  const std::string received = dialsim_->Received();
  EXPECT_EQ(static_cast<size_t>(std::count(received.begin(), received.end(), '<')), units);
  HistoryStore history(folder_);
  const std::vector<StoredEvent> events = history.Events();
  ASSERT_EQ(events.size(), units);
  for (const StoredEvent& e : events) {
    EXPECT_EQ(e.event.command, DeviceCommandKind::Store);
    EXPECT_EQ(e.event.outcome, EventOutcome::Verified);
  }
}

// A unit whose store fails is reported once and skipped: left plugged in it
// is not stored again, though it holds other records than the file's.
TEST_F(BatchLoopPtyTest, AUnitThatFailedIsNotRetriedWhileItStaysPluggedIn) {
  StartDialsim({"--fault", "other-version"});
  StartBatch();

  const auto first = cli_.AwaitLines(1);
  ASSERT_EQ(first.size(), 1u) << cli_.Printed();
  EXPECT_NE(first[0].find("\tFAILED: another version"), std::string::npos) << first[0];

  ASSERT_TRUE(AwaitReads(3)) << "the batch stopped looking at the unit";

  ASSERT_TRUE(cli_.Signal(SIGINT));
  ASSERT_TRUE(cli_.AwaitEnd(std::chrono::seconds(30))) << "ended by its own hand";
  EXPECT_EQ(cli_.ExitCode(), 1);  // a unit of the batch failed
  EXPECT_EQ(cli_.Lines().size(), 1u) << cli_.Printed();
  EXPECT_EQ(dialsim_->Received().find('<'), std::string::npos);
}

}  // namespace
}  // namespace dialset::test
