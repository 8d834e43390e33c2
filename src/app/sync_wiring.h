#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "history/history_changes.h"
#include "seams/command_events.h"
#include "window/main_window.h"
#include "window/sync_worker.h"

namespace dialset {

// The window's side of the team's history: after each device command's end,
// at start and every few minutes, one sync with the team's server runs on a
// worker thread (when a server is named), and the History button shows how
// the sync stands. A sync never delays or changes a command: it starts once
// the command has ended and its event is kept, and the window goes on.
class WindowSync final : public CommandListener {
 public:
  static constexpr std::chrono::minutes kEvery{5};
  // Time allowed to one sync; Stop ends it sooner.
  static constexpr std::chrono::minutes kBudget{2};

  // `job` stands in for the real sync in tests; the real one when unset.
  WindowSync(MainWindow& window, std::filesystem::path folder, SyncWorker::Job job = {},
             std::chrono::milliseconds every = kEvery);

  // The history whose views hear the events each sync took (HistoryChanges,
  // TakenFromTeam), on the window's thread once the sync has ended: the
  // History window, Units… and the plan's panel show them at once.
  void TellTakenTo(HistoryChanges& history) { history_ = &history; }

  // A command has ended: a sync follows it.
  void OnCommandEvent(const CommandEvent& event) override;
  // The first sync, once the window is up.
  void Start() { worker_.Request(); }
  // The program ends: a sync in flight is told to stop and given `within`.
  bool Stop(std::chrono::milliseconds within) { return worker_.Stop(within); }
  SyncWorker& Worker() { return worker_; }

  // The real job: looks at the history file first when asked (a whole read
  // of it, once a program), finds the server (DIALSET_HISTORY_SERVER or the
  // folder's HistoryServer), syncs when asked, and reads the state the file
  // keeps.
  // `taken`, when given, gets the other PCs' events the sync kept.
  static SyncView SyncWithTeam(const std::filesystem::path& folder, bool syncToo,
                               const std::atomic<bool>& stop, bool checkFileFirst,
                               std::vector<AddedEvent>* taken = nullptr);

 private:
  // The events the syncs took, from the worker's thread to the window's.
  struct Taken {
    std::mutex lock;
    std::vector<AddedEvent> events;
  };
  void TellTaken();

  std::shared_ptr<Taken> taken_ = std::make_shared<Taken>();
  HistoryChanges* history_ = nullptr;
  SyncWorker worker_;
};

}  // namespace dialset
