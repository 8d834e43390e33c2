#pragma once
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <thread>

namespace dialset {

// Turns SIGINT and SIGTERM into a call on the event loop's thread, so that
// a wait that lets events run can end cleanly rather than be killed midway.
// A system call that waits in the kernel is interrupted rather than
// restarted, and an open of the port that waits on a FIFO placed as its lock
// file is woken by a thread of the watch's own; a second signal ends the process at once with exit
// code 130, whatever it is doing. One at a time.
class SignalWatch {
 public:
  explicit SignalWatch(std::function<void()> onSignal);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Whether a signal came since the watch began, also before the event loop
  // has run the call.
  static bool Raised();

  static constexpr int kExitOnSecondSignal = 130;

 private:
  std::function<void()> onSignal_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::thread rescue_;  // wakes an open of the port that waits on a FIFO lock file
};

}  // namespace dialset
