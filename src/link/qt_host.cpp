#include "link/qt_host.h"

#include <QCoreApplication>
#include <chrono>
#include <cmath>

namespace dialset {

namespace {
constexpr int kWakeGuardMilliseconds = 250;
}

QtHost::QtHost() {
  wakeGuard_.setSingleShot(true);
  wakeGuard_.setInterval(kWakeGuardMilliseconds);
  deadline_.setSingleShot(true);
  deadline_.setTimerType(Qt::PreciseTimer);
}

double QtHost::Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void QtHost::LetEventsRun() {
  if (!wakeGuard_.isActive()) wakeGuard_.start();
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void QtHost::LetEventsRunUntil(double deadline) {
  const double left = deadline - Now();
  if (left > 0) deadline_.start(static_cast<int>(std::ceil(left * 1000)));
  LetEventsRun();
}

}  // namespace dialset
