#include "support/sim_host.h"

#include <stdexcept>

namespace dialset::test {

void SimHost::Schedule(double atSeconds, std::function<void()> action) {
  scheduled_.emplace(std::make_pair(atSeconds, sequence_++), std::move(action));
}

void SimHost::LetEventsRun() {
  ++calls_;
  const bool somethingDue = (ticking && NextTickTime() <= now_) ||
                            (!scheduled_.empty() && scheduled_.begin()->first.first <= now_);
  if (!somethingDue) {
    double next = ticking ? NextTickTime() : -1;
    if (!scheduled_.empty() && (next < 0 || scheduled_.begin()->first.first < next))
      next = scheduled_.begin()->first.first;
    if (next < 0) throw std::logic_error("a wait with no timer and nothing scheduled never ends");
    if (next > giveUpAfterSeconds) throw std::logic_error("a wait went on past the give-up time");
    now_ = next;
  }
  while (ticking && NextTickTime() <= now_) {
    ++tickCount_;
    SetPollTick();
    if (onTick) onTick();
  }
  while (!scheduled_.empty() && scheduled_.begin()->first.first <= now_) {
    auto action = std::move(scheduled_.begin()->second);
    scheduled_.erase(scheduled_.begin());
    action();
  }
}

}  // namespace dialset::test
