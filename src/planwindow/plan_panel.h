#pragma once
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/history_changes.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "model/dates.h"
#include "plan/plan_file.h"
#include "plan/plan_follower.h"
#include "plan/plan_ledger.h"
#include "seams/command_events.h"
#include "seams/screen.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace dialset {

struct PlanPanelDeps {
  HistoryStore& history;
  // The main window: its Green Area, and the way it tells and asks.
  Screen& screen;
  // Keeps every device command in the history; tags the STORE of the chosen
  // row. Shared: the panel clears the tag when it goes, whoever goes first.
  std::shared_ptr<HistoryRecorder> recorder;
  std::filesystem::path folder;  // the working folder: palettes, "WardPlan", "Technician"
  std::function<CalendarDate()> today;
  // Ask for a file to open or to write; empty when cancelled. File dialogs when unset.
  std::function<QString(const QString& title, const QString& filter)> openFileName;
  std::function<QString(const QString& title, const QString& suggested, const QString& filter)>
      saveFileName;
  // The technician's name, asked once when none is kept. The window's
  // prompt when unset.
  std::function<std::string()> technician;
  // Reads and checks a plan; it runs off the window's thread, so it must
  // touch no widget. LoadPlan when unset.
  std::function<Plan(const std::filesystem::path& folder, const std::filesystem::path& planFile,
                     const std::string& templateName, const CalendarDate& today)>
      loadPlan = {};
};

// The ward plan beside the main window (not modal): a plan file and its
// template opened, the check's problems listed (the plan cannot start while
// there are any), the rooms with their states. Choosing a row fills the
// Green Area from the template and the row; the technician presses STORE as
// always, and the panel follows that STORE through the commands' events:
// a verified store marks the row and the next waiting row is chosen; a failed
// one marks it failed (it stays chosen, to be stored again). The last plan is
// kept in the working folder and its states in the history, so a restart
// shows them again.
class PlanPanel : public QWidget {
  Q_OBJECT
 public:
  explicit PlanPanel(PlanPanelDeps deps, QWidget* parent = nullptr);
  ~PlanPanel() override;

  // Hears the device commands, beside the history's recorder in either order.
  CommandListener& Follower();
  // What the request of a STORE of `going` carries: the plan's run and the
  // chosen row, or nothing when no row is chosen or the plan would not count
  // that STORE for it.
  PlanTag StoreTag(const UnitConfiguration& going) const;

  // Opens (and checks) a plan; true when it may start. Keeps it as the last plan.
  // The check runs off the window's thread; the window's events run until it
  // ends, so the window stays responsive. False at once while another check
  // or a device command runs.
  bool OpenPlan(const std::filesystem::path& planFile, const std::string& templateName);
  // A plan is being read and checked.
  bool Checking() const { return checking_; }
  // Opens the plan kept in the working folder, when there is one and none is open.
  void OpenLastPlan();
  // Asks for a plan file and its template, then opens them.
  void AskAndOpenPlan();
  // Reads the same plan and template again (after they were mended).
  void CheckAgain();

  // Fills the Green Area with a row; a verified row only after a Yes. False
  // when it did not.
  bool ChooseRow(int row);
  void SkipRow(int row);
  // Starts a new run of the open plan after a Yes: every room waiting, the
  // run before kept in the history.
  void StartAgain();
  // The row the table's selection is on; nothing when none.
  std::optional<int> SelectedRow() const;
  // The row whose STORE is followed now.
  std::optional<int> ChosenRow() const;

  void WriteWardReport();
  void ExportCsv();
  void ChangeTechnician();

  // Shows the rooms' states as the history holds them now (another PC or the
  // console program may have stored rooms meanwhile).
  void Refresh();

  // The rooms as the history holds them now (for the table and the tests).
  std::vector<RowStatus> Rows() const;
  const Plan* CurrentPlan() const { return plan_.get(); }

 private:
  class Listener;
  void OnCommandEvent(const CommandEvent& event);
  // Rooms another PC verified turn verified as soon as this PC's sync
  // brings their events, no button pressed.
  void OnHistoryChanged(const HistoryChange& change);
  void TakeUp(const std::vector<AddedEvent>& events);
  void AfterStore();
  // The chosen row keeps the serial number of the unit just read (its records).
  void TakeUnitSerial(const std::vector<std::string>& records);
  // The chosen row gives no serial number: it keeps the unit's.
  bool ChosenRowKeepsUnitSerial() const;
  // Why records going to the unit are not the chosen row's room (the
  // technician's words), or nothing when they are.
  std::optional<QString> NotTheChosenRoom(const std::vector<std::string>& records) const;
  void ChooseNextWaiting();
  // The plan's and the template's names, and the run after the first.
  void ShowName();
  // The plan read and checked off the window's thread, the window's events
  // running meanwhile; nothing when the panel went while it ran.
  std::optional<Plan> CheckOffThread(const std::filesystem::path& planFile,
                                     const std::string& templateName);
  void ShowProblems();
  void UpdateButtons();
  void Say(const QString& text);
  CalendarDate Today() const;
  QString AskOpen(const QString& title, const QString& filter);
  QString AskSave(const QString& title, const QString& suggested, const QString& filter);
  std::string Technician();
  bool BuildReport(struct WardReport& report);

  PlanPanelDeps deps_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<HistorySubscription> heard_;  // the listener, told what the history learns
  // The events a sync took while a command ran, taken up after it.
  std::vector<AddedEvent> takenMeanwhile_;
  std::unique_ptr<Plan> plan_;
  std::unique_ptr<PlanLedger> ledger_;
  std::unique_ptr<PlanFollower> follower_;
  bool commandRunning_ = false;
  bool checking_ = false;
  // The STORE now running is the chosen row's, and what it sends is that row.
  bool storeFollowed_ = false;
  // What the chosen row's records carry, to tell an edited Green Area apart.
  std::string chosenRoom_;
  std::string chosenSerial_;
  // The chosen row gives no serial number, so it keeps the unit's, and that
  // was taken from a READ after the row was chosen.
  bool unitSerialTaken_ = false;
  // The command now running, and the records a READ received.
  DeviceCommandKind running_ = DeviceCommandKind::Read;
  std::vector<std::string> unitRecords_;
  // The row a STORE not counted for it stopped following, followed again after.
  std::optional<int> resumeRow_;

  QLabel* name_ = nullptr;
  QLabel* problemsSay_ = nullptr;
  QTableWidget* problems_ = nullptr;
  QTableWidget* rooms_ = nullptr;
  QLabel* now_ = nullptr;
  QLabel* technician_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* checkAgain_ = nullptr;
  QPushButton* choose_ = nullptr;
  QPushButton* skip_ = nullptr;
  QPushButton* startAgain_ = nullptr;
  QPushButton* report_ = nullptr;
  QPushButton* csv_ = nullptr;
  QPushButton* changeTechnician_ = nullptr;
};

}  // namespace dialset
