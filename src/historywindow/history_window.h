#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "history/history_changes.h"
#include "history/history_store.h"
#include "history/load_event.h"
#include "seams/screen.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace dialset {

struct HistoryWindowDeps {
  HistoryStore& store;
  // The main window: its Green Area, and the way it shows messages.
  Screen& screen;
  PasteRule paste;
  // Asks where a file goes; empty when the user cancels. A file dialog when unset.
  std::function<QString(const QString& title, const QString& suggested, const QString& filter)>
      saveFileName;
  // A team's server is named: the list starts with everyone's events rather
  // than this PC's.
  bool teamServerNamed = false;
};

// The history of every unit: the events, newest first, filtered by facility,
// room or serial number and by who made them (this PC or everyone), read a
// page at a time so that a history of years opens at once; the chosen event's whole configuration
// with the window's labels and its lights in their colours; and what can be done with it: load it
// into the Green Area, compare it, write its report, export all.
//
// The events a sync takes while it is open join the list where their time
// puts them, the chosen event staying chosen: those events alone are read.
class HistoryWindow : public QDialog, private HistoryListener {
  Q_OBJECT
 public:
  explicit HistoryWindow(HistoryWindowDeps deps, QWidget* parent = nullptr);

  static constexpr int kPageSize = 200;

  // Reads the events again with the filters as they stand.
  void Refresh();
  // Adds the next page of events to the list, when there is one.
  void ShowMore();
  // Opens the fleet's view: every unit with its last event and its last
  // verified store, marked where it differs from its facility.
  void ShowUnits();
  // Asks who is working, the name kept filled in (not modal to the history).
  void AskTechnician();
  const StoredEvent* Selected() const;

  void LoadSelected();
  // Compares the chosen event with the choice of ComboHistoryCompareWith:
  // the current Green Area, or another event.
  void CompareSelected();
  void ReportSelected();
  void ExportCsv();

 private:
  void ShowSelected();
  void AddRows(EventPage page);
  void ShowRow(int row);
  void OnHistoryChanged(const HistoryChange& change) override;
  // The event with its records, read when first needed; null when none.
  const StoredEvent* WithRecords(size_t index);
  void ShowForm(const UnitConfiguration& unit);
  QString AskFileName(const QString& title, const QString& suggested, const QString& filter);
  void Tell(const std::string& prompt, const char* title);

  HistoryWindowDeps deps_;
  HistorySubscription heard_;
  std::vector<StoredEvent> events_;
  std::vector<bool> recordsRead_;  // one flag an event of events_
  std::optional<PagePlace> next_;  // where the next page starts; none when all are shown
  QLineEdit* facility_ = nullptr;
  QLineEdit* room_ = nullptr;
  QLineEdit* serial_ = nullptr;
  QComboBox* who_ = nullptr;
  QTableWidget* list_ = nullptr;
  QLabel* about_ = nullptr;
  QLabel* problem_ = nullptr;
  QTableWidget* sources_ = nullptr;
  QTableWidget* site_ = nullptr;
  QComboBox* compareWith_ = nullptr;
  QPushButton* load_ = nullptr;
  QPushButton* compare_ = nullptr;
  QPushButton* report_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* more_ = nullptr;
};

}  // namespace dialset
