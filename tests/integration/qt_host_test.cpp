#include "link/qt_host.h"

#include <gtest/gtest.h>

namespace dialset {
namespace {

TEST(QtHost, AWaitWithNoTimerOfItsOwnStillComesBack) {
  // No window, no tick: without the host's own wake-up this would sleep
  // forever and a time limit would never be checked again.
  QtHost host;
  const double before = host.Now();
  host.LetEventsRun();
  host.LetEventsRun();
  EXPECT_GT(host.Now(), before);
}

TEST(QtHost, AWaitForAMomentSleepsUntilItAndNoLonger) {
  // No other timer runs: the wait's own deadline is what wakes it, once, at
  // the moment; a moment already past lets it return at once instead of
  // sleeping until something else happens.
  QtHost host;
  const double deadline = host.Now() + 0.05;
  int turns = 0;
  while (host.Now() < deadline) {
    host.LetEventsRunUntil(deadline);
    ++turns;
  }
  EXPECT_LE(turns, 3) << "a wait that spins towards its moment";
  host.LetEventsRunUntil(deadline);
  host.LetEventsRunUntil(host.Now() - 1);
  EXPECT_GE(host.Now(), deadline);
}

}  // namespace
}  // namespace dialset
