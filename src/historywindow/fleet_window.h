#pragma once
#include <QAbstractTableModel>
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "history/fleet_units.h"
#include "history/history_changes.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;

namespace dialset {

// The fleet as a table: one row a unit, its newest event, its last verified
// store and, a column each, the values that store sent; a value that is not
// its facility's most common one is marked, with the common value in its
// tooltip. Every text is shown as the characters it is.
class FleetModel : public QAbstractTableModel {
 public:
  enum Column {
    kFacility,
    kRoom,
    kSerial,
    kLastEvent,
    kPc,
    kTechnician,
    kSentBy,  // the server's login that sent the newest event (a team event's)
    kVerified,
    kDiffers,
    kFirstField
  };

  explicit FleetModel(const Fleet& fleet, QObject* parent = nullptr);
  // Shows the units of one facility (every unit when none), only those that
  // differ when asked.
  void Show(const std::optional<std::string>& facility, bool differingOnly);
  const FleetUnit& UnitAt(int row) const { return fleet_.units[rows_[static_cast<size_t>(row)]]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QVariant FieldData(const FleetUnit& unit, size_t field, int role) const;

  const Fleet& fleet_;
  std::vector<size_t> rows_;  // the units shown, by their place in the fleet
};

// "Units…" of the history window: every unit the history knows, by facility.
// The units of the events a sync takes are read again as soon as the
// history tells them: those units alone.
class FleetWindow : public QDialog, private HistoryListener {
  Q_OBJECT
 public:
  explicit FleetWindow(HistoryStore& store, QWidget* parent = nullptr);

  const Fleet& Units() const { return fleet_; }

 private:
  void Refilter();
  void OnHistoryChanged(const HistoryChange& change) override;

  HistoryStore& store_;
  HistorySubscription heard_;
  Fleet fleet_;
  std::vector<std::string> facilities_;  // the choices of the facility list after the first
  FleetModel* model_ = nullptr;
  QComboBox* facility_ = nullptr;
  QCheckBox* differingOnly_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* problem_ = nullptr;
  QTableView* table_ = nullptr;
};

}  // namespace dialset
