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
  if (left <= 0) {
    // The moment has come: what is pending runs, and the caller looks at
    // its time again at once.
    QCoreApplication::processEvents();
    return;
  }
  // The deadline wakes this wait, so it needs no guard: a wait for the unit
  // sleeps from tick to tick. The timer is set again only for a new
  // deadline; a wait loop passes the same one turn after turn.
  if (!deadline_.isActive() || deadline != armedDeadline_) {
    armedDeadline_ = deadline;
    deadline_.start(static_cast<int>(std::ceil(left * 1000)));
  }
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace dialset
