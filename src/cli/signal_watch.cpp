#include "cli/signal_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/lock_files.h"

namespace dialset {

namespace {

int pipeEnds[2] = {-1, -1};
volatile sig_atomic_t signalsSeen = 0;

// Only async-signal-safe calls here.
void OnSignal(int) {
  if (signalsSeen != 0) _exit(SignalWatch::kExitOnSecondSignal);
  signalsSeen = 1;
  const char byte = 1;
  // A full pipe already wakes.
  [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
  // The port layer restarts an open that a signal interrupts; one waiting
  // for a FIFO's writer ends when a writer comes and goes.
  WakeLockReaders();
}

}  // namespace

SignalWatch::SignalWatch(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
  signalsSeen = 0;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) return;
  for (int end : pipeEnds) ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
  notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    char bytes[16];
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
    onSignal_();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a call that waits in the kernel returns EINTR, so the
  // program gets back to its event loop instead of waiting on.
  action.sa_flags = 0;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

SignalWatch::~SignalWatch() {
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  notifier_.reset();
  for (int& end : pipeEnds) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

bool SignalWatch::Raised() {
  return signalsSeen != 0;
}

}  // namespace dialset
