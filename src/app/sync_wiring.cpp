/*
 * Runs the team sync on a worker and carries its results back to the window. The job gathers the
 * events it took in a store shared under a lock. The callback after it shows the sync's state and
 * publishes those events to the history's listeners. SyncWithTeam does the work itself and touches
 * no window, so it can run off the window's thread.
 */
#include "sync_wiring.h"

#include <iterator>
#include <variant>

#include "history/history_store.h"
#include "teamsync/team_sync.h"

namespace dialset {

// The job copies taken_, so taken_ must stay declared before worker_, as members are initialised
// in that order. A job passed in does not fill it, and TellTaken then has nothing to publish.
WindowSync::WindowSync(MainWindow& window, std::filesystem::path folder, SyncWorker::Job job,
                       std::chrono::milliseconds every)
    : worker_(job ? std::move(job)
                  // The history file is read through once in the program,
                  // by the first job, rather than on the window's thread when
                  // the technician first opens the history.
                  : [folder, checked = std::make_shared<std::atomic<bool>>(false),
                     taken = taken_](bool syncToo, const std::atomic<bool>& stop) {
                      std::vector<AddedEvent> added;
                      // The exchange gives false to the first job alone, so that job checks the
                      // file and later ones skip it.
                      SyncView view =
                          SyncWithTeam(folder, syncToo, stop, !checked->exchange(true), &added);
                      // Locked for the append alone, not for the sync. Appending keeps the events
                      // of an earlier job that the window has not yet collected.
                      const std::lock_guard hold(taken->lock);
                      taken->events.insert(taken->events.end(),
                                           std::make_move_iterator(added.begin()),
                                           std::make_move_iterator(added.end()));
                      return view;
                    },
              [this, &window](const SyncView& view) {
                // An empty problem is not passed on: later jobs do not check the file, and theirs
                // would wipe the first job's warning.
                if (!view.historyProblem.empty()) window.SetHistoryWarning(view.historyProblem);
                window.SetSyncState(LookOfSync(view, std::chrono::system_clock::now()));
                TellTaken();
              },
              every) {}

void WindowSync::TellTaken() {
  std::vector<AddedEvent> events;
  {
    // Swapped out under the lock and published after it, so the listeners' work does not hold up
    // the worker.
    const std::lock_guard hold(taken_->lock);
    events.swap(taken_->events);
  }
  // TellTakenTo must come before the first sync: events taken out while no history is set are
  // dropped.
  if (history_ && !events.empty())
    history_->Publish({HistoryChange::Source::TakenFromTeam, std::move(events)});
}

void WindowSync::OnCommandEvent(const CommandEvent& event) {
  if (std::holds_alternative<command_event::Ended>(event)) worker_.Request();
}

SyncView WindowSync::SyncWithTeam(const std::filesystem::path& folder, bool syncToo,
                                  const std::atomic<bool>& stop, bool checkFileFirst,
                                  std::vector<AddedEvent>* taken) {
  SyncView view;
  if (checkFileFirst) view.historyProblem = HistoryStore::CheckAhead(folder);
  std::string problem;
  const std::optional<HistoryServerPlace> server = FindHistoryServer(folder, problem);
  view.problem = problem;
  view.serverNamed = server.has_value();
  // Without a server the view carries the file check and the reason, if any, and the rest keeps
  // its defaults.
  if (!server) return view;
  view.link = DescribeLink(*server);
  if (syncToo) {
    SyncReport report = SyncOnce(folder, *server, kBudget, &stop);
    view.unreachable = report.result == SyncResult::Unreachable;
    view.heldBack = report.heldBack;
    view.heldBackSeconds = report.heldBackSeconds;
    if (taken) *taken = std::move(report.added);
  }
  // Read after the sync, so that the figures can include what it has just done.
  const SyncStatus status = ReadSyncStatus(folder);
  view.waiting = status.waiting;
  view.lastSuccessUtc = status.lastSuccessUtc;
  view.lastFailureUtc = status.lastFailureUtc;
  view.lastFailure = status.lastFailure;
  view.failingSinceUtc = status.failingSinceUtc;
  view.refused = status.refused;
  return view;
}

}  // namespace dialset
