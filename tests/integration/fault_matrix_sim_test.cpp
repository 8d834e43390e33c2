// The fault matrix under simulated time: the real window (offscreen) and its
// wired commands, with the simulated unit joined in memory. The window's own
// timer stands still here; the simulated host ticks it instead, so the poll
// tick and the indicators run as they do on the real clock, and a
// 20-second time-out takes no time at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "fault_matrix_window.h"
#include "model/parameter_list.h"
#include "pty_support.h"
#include "support/memory_link.h"
#include "support/sim_host.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// The unit's pause before its answers: short, so that every second a row
// takes belongs to a time limit.
constexpr double kGap = 0.005;
// A command still waiting this long after its limit is pulled off the line.
constexpr double kWatchdogSeconds = 5;

// The in-memory line, with the row's event part-way through: from then on
// nothing the unit says reaches the PC, or the cable is out.
class EventfulLink : public SerialLink {
 public:
  EventfulLink(MemoryLink& inner, LineEvent event) : inner_(inner), event_(event) {}

  OpenResult Open(int port) override { return inner_.Open(port); }
  void Close() override { inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  void Send(std::string_view bytes) override {
    inner_.Send(bytes);
    if (bytes.size() == kRecordLength) ++recordsSent_;
    if (IsTheMoment(bytes)) {
      if (event_.what == LineEvent::FallsSilent) silent_ = true;
      if (event_.what == LineEvent::CablePulled) inner_.HangUp();
    }
    sent_ += bytes;
  }
  int ReceivedCount() override {
    if (silent_) inner_.DiscardInput();
    return inner_.ReceivedCount();
  }
  void DiscardInput() override { inner_.DiscardInput(); }
  std::string TakeInput() override {
    if (silent_) inner_.DiscardInput();
    return inner_.TakeInput();
  }

 private:
  bool IsTheMoment(std::string_view bytes) const {
    if (event_.onRecord > 0)
      return bytes.size() == kRecordLength && recordsSent_ == event_.onRecord;
    const bool afterSeen = event_.after == 0 || sent_.find(event_.after) != std::string::npos;
    return event_.on != 0 && bytes == std::string_view(&event_.on, 1) && afterSeen;
  }

  MemoryLink& inner_;
  const LineEvent event_;
  std::string sent_;
  int recordsSent_ = 0;
  bool silent_ = false;
};

class FaultMatrixSimTest : public ::testing::TestWithParam<FaultRow> {
 protected:
  void SetUp() override {
    folder_ = FreshTestFolder("dialset_matrix_sim");
    ChooseCom1(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

TEST_P(FaultMatrixSimTest, EndsAtRestWithItsMessages) {
  const FaultRow& row = GetParam();
  SimHost host;
  sim::DeviceModel unit(DeviceOptionsFor(row, kGap));
  MemoryLink memory(host, unit);
  EventfulLink link(memory, row.lineEvent);
  MatrixWindow w(host, link, folder_, row.answerYes);
  w.PrepareGreenArea();

  RowRun run;
  run.pacing = PacingAllowance(row.command, kGap);
  const double watchdogAt = row.limitSeconds + run.pacing + kWatchdogSeconds;
  host.onTick = [&] {
    w.Window().Tick();
    if (host.Now() > watchdogAt && memory.IsOpen()) memory.HangUp();
  };
  run.yellowBefore = w.Window().ReadArea(Area::Yellow);
  run.greenBefore = w.Window().ReadArea(Area::Green);
  run.unitBefore = unit.Records();

  const double start = host.Now();
  w.Press(row.command);
  run.seconds = host.Now() - start;

  run.portOpen = link.IsOpen();
  run.unitAfter = unit.Records();
  run.receivedByUnit = memory.SentBytes();
  CheckRow(row, w, run);
}

INSTANTIATE_TEST_SUITE_P(EveryRow, FaultMatrixSimTest, ::testing::ValuesIn(FaultMatrix()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace dialset::test
