// The team sync beside the real window: it runs on a thread of its own, one
// at a time, after a command's end; the History button tells its state next
// to the history's own problems; stopping it at the end of the program is
// quick.
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <fstream>
#include <mutex>

#include "app/sync_wiring.h"
#include "history/history_store.h"
#include "window_fixture.h"

namespace dialset::test {
namespace {

using namespace std::chrono_literals;

// Lets the window's event loop run until `done` holds; false after `limit`.
template <typename Condition>
bool WaitFor(Condition done, std::chrono::milliseconds limit = 20s) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

// A sync under the test's control: each run is counted, tells its thread,
// and waits until the test lets it go or it is told to stop.
struct ControlledSync {
  std::mutex mutex;
  std::atomic<int> started{0};
  std::atomic<int> running{0};
  std::atomic<int> mostAtOnce{0};
  std::atomic<bool> release{false};
  std::atomic<bool> sawStop{false};
  std::atomic<bool> ignoresStop{false};
  Qt::HANDLE thread = nullptr;
  SyncView result;

  SyncWorker::Job Job() {
    return [this](bool, const std::atomic<bool>& stop) {
      const int now = ++running;
      int most = mostAtOnce;
      while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
      }
      {
        const std::lock_guard lock(mutex);
        thread = QThread::currentThreadId();
      }
      ++started;
      while (!release && !(stop && !ignoresStop)) QThread::msleep(1);
      if (stop) sawStop = true;
      --running;
      const std::lock_guard lock(mutex);
      return result;
    };
  }
};

class SyncWindowTest : public WindowTest {
 protected:
  QPushButton* HistoryButton() { return Find<QPushButton>("CmdHistory"); }
  static SyncView Waiting(int count) {
    SyncView view;
    view.serverNamed = true;
    view.waiting = count;
    view.unreachable = true;
    // An hour ago, whenever the test runs: failing for less than a day.
    view.failingSinceUtc =
        QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::ISODate).toStdString();
    return view;
  }
};

TEST_F(SyncWindowTest, ACommandsEndStartsOneSyncOffTheWindowsThreadAndTheButtonTellsItsState) {
  ControlledSync sync;
  sync.result = Waiting(3);
  WindowSync team(Window(), folder, sync.Job(), 1h);
  EXPECT_TRUE(HistoryButton()->toolTip().isEmpty());

  // Only the end of a command starts a sync.
  team.OnCommandEvent(command_event::Started{});
  team.OnCommandEvent(command_event::Status{"Reading"});
  QCoreApplication::processEvents();
  EXPECT_EQ(sync.started, 0);
  team.OnCommandEvent(command_event::Ended{});
  ASSERT_TRUE(WaitFor([&] { return sync.started == 1; }));
  {
    const std::lock_guard lock(sync.mutex);
    EXPECT_NE(sync.thread, QThread::currentThreadId()) << "the sync ran on the window's thread";
  }
  // The window goes on while the sync runs.
  EXPECT_TRUE(team.Worker().Running());
  Window().SetStatus("still answering");

  // Commands that end while it runs ask for one more sync, never a second at once.
  team.OnCommandEvent(command_event::Ended{});
  team.OnCommandEvent(command_event::Ended{});
  sync.release = true;
  ASSERT_TRUE(WaitFor([&] { return sync.started == 2 && !team.Worker().Running(); }));
  ASSERT_TRUE(WaitFor([&] { return HistoryButton()->toolTip().contains("3 events"); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(sync.started, 2);
  EXPECT_EQ(sync.mostAtOnce, 1);
  EXPECT_TRUE(
      HistoryButton()->toolTip().startsWith("3 events waiting for the server (unreachable since "))
      << HistoryButton()->toolTip().toStdString();
  EXPECT_FALSE(HistoryButton()->property("syncWarning").toBool()) << "failing for less than a day";
}

TEST_F(SyncWindowTest, TheSyncsStateStandsBesideTheHistorysOwnWarning) {
  Window().SetHistoryWarning("cannot write to the history");
  SyncLook look;
  look.tooltip = "2 events waiting for the server (unreachable since 10:42)";
  look.amber = true;
  Window().SetSyncState(look);
  QPushButton* button = HistoryButton();
  EXPECT_EQ(button->text(), QString::fromUtf8("History\u2026  !"));
  EXPECT_EQ(button->toolTip(),
            "The history is not working as it should:\ncannot write to the history\n\n"
            "2 events waiting for the server (unreachable since 10:42)");
  EXPECT_EQ(button->accessibleDescription(), button->toolTip());

  // The history works again: the caption is back, the sync's state and amber stay.
  Window().SetHistoryWarning("");
  EXPECT_EQ(button->text(), QString::fromUtf8("History\u2026"));
  EXPECT_EQ(button->toolTip(), "2 events waiting for the server (unreachable since 10:42)");
  EXPECT_TRUE(button->property("syncWarning").toBool());
  EXPECT_FALSE(button->property("warning").toBool());
  const QColor amber = button->palette().color(QPalette::Button);

  // All sent: only the words remain, the colour is the history's own again.
  look = {"Every event of this PC is on the team's server\nLast sync: 11:00", false};
  Window().SetSyncState(look);
  EXPECT_FALSE(button->property("syncWarning").toBool());
  EXPECT_NE(button->palette().color(QPalette::Button), amber);
  EXPECT_EQ(button->toolTip(), QString::fromStdString(look.tooltip));
}

TEST_F(SyncWindowTest, StoppingASyncInFlightIsQuickAndNothingStartsAfter) {
  ControlledSync sync;
  WindowSync team(Window(), folder, sync.Job(), 1h);
  team.Start();
  ASSERT_TRUE(WaitFor([&] { return sync.started == 1; }));
  EXPECT_TRUE(team.Stop(10s)) << "the sync did not end when told to stop";
  EXPECT_TRUE(sync.sawStop);
  team.OnCommandEvent(command_event::Ended{});
  QCoreApplication::processEvents();
  EXPECT_EQ(sync.started, 1) << "a sync started after the stop";
}

TEST_F(SyncWindowTest, ASyncThatDoesNotStopIsNotWaitedForBeyondItsTime) {
  ControlledSync sync;
  sync.ignoresStop = true;
  WindowSync team(Window(), folder, sync.Job(), 1h);
  team.Start();
  ASSERT_TRUE(WaitFor([&] { return sync.started == 1; }));
  EXPECT_FALSE(team.Stop(50ms)) << "Stop said the stubborn sync had ended";
  EXPECT_TRUE(team.Worker().Running());
  sync.release = true;  // lets the worker's end join it
}

// The real sync job: no server named leaves the button as it was; a server
// that cannot be reached is told with the events waiting for it.
TEST_F(SyncWindowTest, TheRealJobTellsAnUnreachableServerWithTheEventsWaiting) {
  const std::atomic<bool> stop{false};
  qunsetenv("DIALSET_HISTORY_SERVER");
  SyncView none = WindowSync::SyncWithTeam(folder, true, stop, true);
  EXPECT_FALSE(none.serverNamed);
  EXPECT_TRUE(none.problem.empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "dialset-history.sqlite"))
      << "no history is made before its first use";

  std::ofstream(folder / "HistoryServer")
      << "host=" << (folder / "no-server").string() << " dbname=dialset connect_timeout=2\n";
  {
    HistoryStore history(folder);
    DeviceEvent event;
    event.command = DeviceCommandKind::Read;
    event.outcome = EventOutcome::Read;
    event.endedAt = std::chrono::system_clock::now();
    history.Record(event);
    ASSERT_TRUE(history.Problem().empty()) << history.Problem();
  }
  const SyncView view = WindowSync::SyncWithTeam(folder, true, stop, true);
  EXPECT_TRUE(view.serverNamed);
  EXPECT_TRUE(view.unreachable);
  EXPECT_EQ(view.waiting, 1);
  EXPECT_FALSE(view.failingSinceUtc.empty());
  const SyncLook look = LookOfSync(view, std::chrono::system_clock::now());
  EXPECT_TRUE(look.tooltip.starts_with("1 event waiting for the server (unreachable since "))
      << look.tooltip;
  EXPECT_FALSE(look.amber);

  // A place written wrong is told as such, in amber.
  std::ofstream(folder / "HistoryServer") << "host=x password=secret\n";
  const SyncView refused = WindowSync::SyncWithTeam(folder, false, stop, false);
  EXPECT_FALSE(refused.problem.empty());
  EXPECT_TRUE(LookOfSync(refused, std::chrono::system_clock::now()).amber);
}

}  // namespace
}  // namespace dialset::test
