/*
 * Simulates a host by jumping a clock between events instead of waiting. The waits and Stall
 * choose the next moment, set now_, and leave the work to RunDue, which raises the due ticks and
 * then runs the due actions in order of time and scheduling.
 */
#include "support/sim_host.h"

#include <algorithm>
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
  RunDue();
}

void SimHost::LetEventsRunUntil(double deadline) {
  // The empty action does nothing itself; its entry in the schedule stops the jump at the
  // deadline.
  if (deadline > now_) Schedule(deadline, [] {});
  LetEventsRun();
}

void SimHost::Stall(double seconds) {
  const double end = now_ + seconds;
  // Everything in between happens in its order, each at its own moment.
  for (;;) {
    double next = ticking ? NextTickTime() : end;
    if (!scheduled_.empty()) next = std::min(next, scheduled_.begin()->first.first);
    if (next > end) break;
    now_ = std::max(now_, next);
    RunDue();
  }
  now_ = end;
  RunDue();
}

void SimHost::RunDue() {
  while (ticking && NextTickTime() <= now_) {
    ++tickCount_;
    SetPollTick();
    if (onTick) onTick();
  }
  while (!scheduled_.empty() && scheduled_.begin()->first.first <= now_) {
    // The action is moved out and its entry erased before the call, because an action may schedule
    // others. One scheduled for a moment already reached still runs in this loop.
    auto action = std::move(scheduled_.begin()->second);
    scheduled_.erase(scheduled_.begin());
    action();
  }
}

}  // namespace dialset::test
