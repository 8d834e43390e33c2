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

}  // namespace
}  // namespace dialset
