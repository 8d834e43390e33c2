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

  // Runs `action` when the clock reaches `atSeconds` (at once at the next
  // LetEventsRun when that moment has passed). Actions at the same moment run
  // in the order they were scheduled, after that moment's tick.
  void Schedule(double atSeconds, std::function<void()> action);

  // The 100 ms timer; on by default. Off, a wait with nothing scheduled
  // would never end, which LetEventsRun reports by throwing.
  bool ticking = true;
  // Called at every tick, after PollTick is raised.
  std::function<void()> onTick;

  // A wait that goes on past this moment is a fault of the code under test.
  double giveUpAfterSeconds = 3600;

  int LetEventsRunCalls() const { return calls_; }

 private:
  double NextTickTime() const { return (tickCount_ + 1) / 10.0; }

  double now_ = 0;
  long tickCount_ = 0;  // ticks so far; tick k comes at k / 10 seconds
  std::multimap<std::pair<double, long>, std::function<void()>> scheduled_;
  long sequence_ = 0;
  int calls_ = 0;
};

}  // namespace dialset::test
