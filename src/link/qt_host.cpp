#include "link/qt_host.h"

#include <QCoreApplication>
#include <chrono>

namespace dialset {

namespace {
constexpr int kWakeGuardMilliseconds = 250;
}

QtHost::QtHost() {
  wakeGuard_.setSingleShot(true);
  wakeGuard_.setInterval(kWakeGuardMilliseconds);
}

double QtHost::Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void QtHost::LetEventsRun() {
  if (!wakeGuard_.isActive()) wakeGuard_.start();
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace dialset
