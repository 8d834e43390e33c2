#pragma once
#include "link/qt_host.h"

namespace dialset::bench {

// The program's host, counting how often a wait woke: a wait that spins
// would show here as thousands of wake-ups a second.
class CountingHost : public QtHost {
 public:
  void LetEventsRun() override {
    ++wakeUps;
    QtHost::LetEventsRun();
  }
  void LetEventsRunUntil(double deadline) override {
    ++wakeUps;
    QtHost::LetEventsRunUntil(deadline);
  }
  long wakeUps = 0;
};

}  // namespace dialset::bench
