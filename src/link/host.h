#pragma once

namespace dialset {

// What a waiting loop needs from the world: the time, a way to let pending
// events run, and the poll tick that the 100 ms timer raises.
class Host {
 public:
  virtual ~Host() = default;

  // Monotonic seconds.
  virtual double Now() = 0;

  // Runs pending events; waits for the next one when there is none (the
  // 100 ms tick, received data, user input), so a wait never spins. A
  // simulated host jumps its clock to the next scheduled event instead.
  virtual void LetEventsRun() = 0;

  // The same, for a wait that ends at a known moment rather than on an
  // event: the host may wake at that moment (Now() seconds) as well.
  virtual void LetEventsRunUntil(double /*deadline*/) { LetEventsRun(); }

  // Raised by every tick of the 100 ms timer; the poll that sends "?" lowers
  // it, so at most one poll goes out per tick.
  bool PollTick() const { return pollTick_; }
  void SetPollTick() { pollTick_ = true; }
  void ClearPollTick() { pollTick_ = false; }

  // When the last "?" went out (Now() seconds), over every wait of the run:
  // a poll keeps a whole tick interval from the one before, so that a unit
  // that takes a while to answer never has two polls to answer at once.
  double LastPollAt() const { return lastPollAt_; }
  void NotePollSent(double at) { lastPollAt_ = at; }

 private:
  bool pollTick_ = false;
  double lastPollAt_ = -1e9;
};

}  // namespace dialset
