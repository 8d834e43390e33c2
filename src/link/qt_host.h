#pragma once
#include <QTimer>

#include "link/host.h"

namespace dialset {

// The Host of the running program: a monotonic clock, and waits that sleep
// until the next event (the window's 100 ms tick, received data, user
// input, the wait's own deadline) so a wait for the device costs no
// processor time.
class QtHost : public Host {
 public:
  QtHost();

  double Now() override;
  void LetEventsRun() override;
  void LetEventsRunUntil(double deadline) override;

 private:
  // Wakes a wait even where no other timer runs, so a time limit is always
  // checked again within a fraction of a second.
  QTimer wakeGuard_;
  // Wakes a wait at its own deadline, to the millisecond.
  QTimer deadline_;
  double armedDeadline_ = 0;
};

}  // namespace dialset
