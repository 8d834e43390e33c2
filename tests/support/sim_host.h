#pragma once
#include <functional>
#include <map>
#include <utility>

#include "link/host.h"

namespace dialset::test {

// A Host on simulated time. The clock starts at 0 and stands still until a
// wait lets events run; then it jumps to the next event: the next 100 ms
// tick (which raises PollTick), or anything scheduled, such as a character
// of the simulated device. A 20-second time-out runs in microseconds and is
// exact.
class SimHost : public Host {
 public:
  double Now() override { return now_; }
  // Runs what is due now; when nothing is, jumps to the next event and runs
  // everything due then.
  void LetEventsRun() override;
  // Also wakes at the deadline when nothing comes before it.
  void LetEventsRunUntil(double deadline) override;

  // The PC is busy for this long (a stopped process, a loaded machine):
  // the clock moves on and everything due meanwhile happens (ticks raise
  // PollTick, the device's characters arrive), but the code under test
  // runs nothing until it returns.
  void Stall(double seconds);

  // Runs `action` when the clock reaches `atSeconds` (at once at the next
  // LetEventsRun when that moment has passed). Actions at the same moment run
  // in the order they were scheduled, after that moment's tick.
  void Schedule(double atSeconds, std::function<void()> action);

  // The 100 ms timer; on by default. Off, a wait with nothing scheduled
  // would never end, which LetEventsRun reports by throwing.
  bool ticking = true;
  // Where the ticks fall: tick k (from 1) comes at tickPhase + k / 10
  // seconds; -0.1 < tickPhase < 0 puts the first tick inside the first tenth.
  double tickPhase = 0;
  // Called at every tick, after PollTick is raised.
  std::function<void()> onTick;

  // A wait that goes on past this moment is a fault of the code under test.
  double giveUpAfterSeconds = 3600;

  int LetEventsRunCalls() const { return calls_; }

 private:
  double NextTickTime() const { return tickPhase + (tickCount_ + 1) / 10.0; }
  // Raises every tick and runs every action due by now_.
  void RunDue();

  double now_ = 0;
  long tickCount_ = 0;  // ticks so far
  std::multimap<std::pair<double, long>, std::function<void()>> scheduled_;
  long sequence_ = 0;
  int calls_ = 0;
};

}  // namespace dialset::test
