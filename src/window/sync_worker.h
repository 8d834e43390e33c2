#pragma once
#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "window/sync_look.h"

namespace dialset {

// Runs the team's sync on a thread of its own, so that it never stands in a
// command's way: the window's thread only asks for a sync and is told, in
// its own event loop, how the sync left things. Never two syncs at once: a
// sync asked for while one runs runs once more after it. Every `every`, a
// sync runs by itself.
class SyncWorker : public QObject {
  Q_OBJECT
 public:
  // Runs on the worker's thread: one sync (or a look at the state alone,
  // when `syncToo` is false), ending early once `stop` is set. Everything it
  // touches it makes itself (a database connection belongs to its thread).
  using Job = std::function<SyncView(bool syncToo, const std::atomic<bool>& stop)>;
  // Runs on the window's thread with what the job gave.
  using Done = std::function<void(const SyncView&)>;

  SyncWorker(Job job, Done done, std::chrono::milliseconds every, QObject* parent = nullptr);
  // Stops a sync in flight and waits for its thread.
  ~SyncWorker() override;
  SyncWorker(const SyncWorker&) = delete;
  SyncWorker& operator=(const SyncWorker&) = delete;

  // A sync soon: now when none runs, else once the running one has ended.
  void Request();
  // A look at the state alone (the window's first picture of it).
  void RequestLook();
  bool Running() const;
  // Asks a running sync to stop and waits at most `within` for it to end;
  // true when no sync runs any more. After Stop nothing new starts.
  bool Stop(std::chrono::milliseconds within);

 private:
  void Start(bool syncToo);
  void Ended(const SyncView& view);

  Job job_;
  Done done_;
  QTimer every_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  bool running_ = false;  // guarded by mutex_
  bool again_ = false;    // a sync was asked for while one ran (window's thread only)
  bool stopped_ = false;  // Stop was called (window's thread only)
};

}  // namespace dialset
