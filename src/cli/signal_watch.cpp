#include "cli/signal_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/lock_files.h"

namespace dialset {

namespace {

int pipeEnds[2] = {-1, -1};
int rescueEnds[2] = {-1, -1};
volatile sig_atomic_t signalsSeen = 0;

constexpr char kSignalled = 's';
constexpr char kQuit = 'q';

// Only async-signal-safe calls here.
void OnSignal(int) {
  if (signalsSeen != 0) _exit(SignalWatch::kExitOnSecondSignal);
  signalsSeen = 1;
  // A full pipe already wakes.
  [[maybe_unused]] const auto written = ::write(pipeEnds[1], &kSignalled, 1);
  [[maybe_unused]] const auto told = ::write(rescueEnds[1], &kSignalled, 1);
}

// The port layer opens a device's lock file with an open that waits for a
// FIFO's writer and that it restarts after a signal, so the signal alone
// cannot end that wait. This thread, woken by the handler, opens the FIFO for
// writing and closes it again while the open is under way: the wait ends,
// the read finds nothing, and the port's open fails.
void Rescue() {
  for (;;) {
    pollfd watch{rescueEnds[0], POLLIN, 0};
    if (::poll(&watch, 1, -1) < 0) continue;
    char byte = 0;
    if (::read(rescueEnds[0], &byte, 1) != 1 || byte == kQuit) return;
    constexpr int kTries = 250;  // 5 s
    for (int attempt = 0; attempt < kTries && LockReadsUnderWay(); ++attempt) {
      WakeLockReaders();
      pollfd quit{rescueEnds[0], POLLIN, 0};
      if (::poll(&quit, 1, 20) > 0) break;
    }
  }
}

}  // namespace

SignalWatch::SignalWatch(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
  signalsSeen = 0;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) return;
  if (::pipe2(rescueEnds, O_CLOEXEC) != 0) return;
  ::fcntl(rescueEnds[1], F_SETFL, ::fcntl(rescueEnds[1], F_GETFL) | O_NONBLOCK);
  rescue_ = std::thread(Rescue);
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
  if (rescue_.joinable()) {
    [[maybe_unused]] const auto told = ::write(rescueEnds[1], &kQuit, 1);
    rescue_.join();
  }
  for (int& end : rescueEnds) {
    if (end >= 0) ::close(end);
    end = -1;
  }
  for (int& end : pipeEnds) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

bool SignalWatch::Raised() {
  return signalsSeen != 0;
}

}  // namespace dialset
