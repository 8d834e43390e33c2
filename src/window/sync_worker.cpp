#include "sync_worker.h"

#include <QMetaObject>

namespace dialset {

SyncWorker::SyncWorker(Job job, Done done, std::chrono::milliseconds every, QObject* parent)
    : QObject(parent), job_(std::move(job)), done_(std::move(done)) {
  every_.setInterval(every);
  connect(&every_, &QTimer::timeout, this, &SyncWorker::Request);
  every_.start();
}

SyncWorker::~SyncWorker() {
  stop_ = true;
  stopped_ = true;
  if (thread_.joinable()) thread_.join();
}

bool SyncWorker::Running() const {
  const std::lock_guard lock(mutex_);
  return running_;
}

void SyncWorker::Request() {
  if (stopped_) return;
  if (Running()) {
    again_ = true;
    return;
  }
  Start(true);
}

void SyncWorker::RequestLook() {
  if (stopped_ || Running()) return;  // a sync running gives the state when it ends
  Start(false);
}

void SyncWorker::Start(bool syncToo) {
  // The thread before has ended (running_ is false): joining it is at once.
  if (thread_.joinable()) thread_.join();
  {
    const std::lock_guard lock(mutex_);
    running_ = true;
  }
  thread_ = std::thread([this, syncToo] {
    SyncView view;
    try {
      view = job_(syncToo, stop_);
    } catch (...) {
      // A sync that throws has failed; the next one tries again.
    }
    {
      const std::lock_guard lock(mutex_);
      running_ = false;
      ended_.notify_all();
    }
    // Told to the window's thread through its event loop. The destructor
    // joins this thread before the worker's events are dropped, so a worker
    // gone by then (the program is ending) is told nothing.
    QMetaObject::invokeMethod(
        this, [this, view] { Ended(view); }, Qt::QueuedConnection);
  });
}

void SyncWorker::Ended(const SyncView& view) {
  if (stopped_) return;
  if (done_) done_(view);
  if (again_ && !Running()) {
    again_ = false;
    Start(true);
  }
}

bool SyncWorker::Stop(std::chrono::milliseconds within) {
  stopped_ = true;
  stop_ = true;
  every_.stop();
  std::unique_lock lock(mutex_);
  return ended_.wait_for(lock, within, [this] { return !running_; });
}

}  // namespace dialset
