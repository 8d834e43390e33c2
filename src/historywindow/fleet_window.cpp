/*
 * Shows the units of the history as a filterable table and keeps it current while a sync brings in
 * events. FleetWindow owns the Fleet that ReadFleet returns; FleetModel holds a reference to it
 * and a list of indices into its units, so a filter only rebuilds that list. Refilter turns the
 * two filter controls into a call of Show and rewrites the summary line. When the history tells of
 * events taken from the team, OnHistoryChanged updates the fleet in place and must then run
 * Refilter, since the old indices may no longer fit the units.
 */
#include "fleet_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <tuple>

#include "history/event_words.h"
#include "history/unit_text.h"

namespace dialset {

namespace {

const QColor kDiffersColour(255, 191, 0);     // amber: another value than most units hold
const QColor kNoCommonColour(255, 229, 153);  // pale amber: the units disagree

QLabel* PlainLabel(const QString& text = {}) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// `field` is a place in FleetFields(), not a FieldId; the same place indexes a unit's marks and
// the common values of its facility.
QString FieldName(size_t field) {
  return PcText(FieldLabel(FieldOf(FleetFields()[field])));
}

}  // namespace

// The fleet is referred to, not copied: it must stay at its address for as long as the model is
// asked for data.
FleetModel::FleetModel(const Fleet& fleet, QObject* parent)
    : QAbstractTableModel(parent), fleet_(fleet) {
  Show(std::nullopt, false);
}

// Rebuilds the row list inside a model reset, which makes attached views drop their selection; a
// caller that wants to keep one must save it first.
void FleetModel::Show(const std::optional<std::string>& facility, bool differingOnly) {
  beginResetModel();
  rows_.clear();
  for (size_t u = 0; u < fleet_.units.size(); ++u) {
    const FleetUnit& unit = fleet_.units[u];
    // Places are added in ascending order, so rows keep the fleet's order. With units of
    // facilities A, B, A and a filter on A, rows_ becomes {0, 2} and row 1 shows units[2].
    if ((!facility || unit.facility == *facility) && (!differingOnly || unit.Differs()))
      rows_.push_back(u);
  }
  endResetModel();
}

int FleetModel::rowCount(const QModelIndex& parent) const {
  // Qt asks a table model for the children of its cells too; they have none, so a valid parent
  // gets zero.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FleetModel::columnCount(const QModelIndex& parent) const {
  // The nine fixed columns are numbered 0 to 8, so kFirstField is 9 and also their count: three
  // fields would make twelve columns.
  return parent.isValid() ? 0 : kFirstField + static_cast<int>(FleetFields().size());
}

QVariant FleetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kFacility:
      return QStringLiteral("Name");
    case kRoom:
      return QStringLiteral("Room #");
    case kSerial:
      return QStringLiteral("Serial #");
    case kLastEvent:
      return QStringLiteral("Last event");
    case kPc:
      return QStringLiteral("PC");
    case kTechnician:
      return QStringLiteral("Technician");
    case kSentBy:
      return QStringLiteral("Login");
    case kVerified:
      return QStringLiteral("Last verified store");
    case kDiffers:
      return QStringLiteral("Differs from the facility");
    default:
      // Sections from kFirstField on are fields: section 9 is field 0, section 10 is field 1.
      return FieldName(static_cast<size_t>(section - kFirstField));
  }
}

QVariant FleetModel::data(const QModelIndex& index, int role) const {
  // UnitAt checks no range, so a row past the units shown has to be turned away here.
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const FleetUnit& unit = UnitAt(index.row());
  // This comes before the test for the display role because field cells also answer for background
  // and tooltip, while the fixed columns have text alone.
  if (index.column() >= kFirstField)
    return FieldData(unit, static_cast<size_t>(index.column() - kFirstField), role);
  if (role != Qt::DisplayRole) return {};
  const StoredEvent& last = unit.lastEvent;
  switch (index.column()) {
    case kFacility:
      return UnitText(unit.facility);
    case kRoom:
      return UnitText(unit.room);
    case kSerial:
      return UnitText(unit.serial);
    case kLastEvent:
      return QStringLiteral("%1 %2: %3")
          .arg(UnitText(last.timeLocal), PcText(CommandWord(last.event.command)),
               UnitText(VerdictLine(last.event)));
    case kPc:
      return PcText(last.pc);
    case kTechnician:
      return PcText(last.technician);
    case kSentBy:
      return PcText(last.sentBy);
    case kVerified:
      return unit.hasVerified ? UnitText(unit.verifiedTimeLocal) : QStringLiteral("none");
    case kDiffers: {
      QStringList names;
      // NoCommonValue counts here as well as Differs, so a field on which the facility disagrees
      // is named too.
      for (size_t f = 0; f < unit.marks.size(); ++f)
        if (unit.marks[f] != FleetMark::Same) names << FieldName(f);
      return names.join(QStringLiteral(", "));
    }
    default:
      return {};
  }
}

QVariant FleetModel::FieldData(const FleetUnit& unit, size_t field, int role) const {
  // Without a verified store there are no values to show: the field cells stay blank in every
  // role, and the kVerified column says "none".
  if (!unit.hasVerified) return {};
  // A unit may hold fewer marks than there are fields; a missing one reads as Same and gives
  // neither colour nor tooltip.
  const FleetMark mark = unit.marks.size() > field ? unit.marks[field] : FleetMark::Same;
  switch (role) {
    case Qt::DisplayRole:
      return UnitText(TextOf(unit.verified, FleetFields()[field]));
    case Qt::BackgroundRole:
      if (mark == FleetMark::Differs) return kDiffersColour;
      if (mark == FleetMark::NoCommonValue) return kNoCommonColour;
      return {};
    case Qt::ToolTipRole: {
      const auto found = fleet_.common.find(unit.facility);
      if (mark == FleetMark::Same || found == fleet_.common.end()) return {};
      // The two texts go in through a single arg call, so a facility name that itself contains %4
      // is not taken for a place to fill. With 5 holders among 7 units the line begins "5 of the 7
      // units of".
      const FleetCommon& common = found->second[field];
      // The first line, which decides whether a tooltip is taken for
      // markup, is always the window's own words: a facility's name or a
      // value that looks like markup shows as its characters.
      if (mark == FleetMark::Differs)
        return QStringLiteral(
                   "Not what most units of this facility hold:\n"
                   "%1 of the %2 units of %3 with a verified store hold \"%4\"")
            .arg(common.holders)
            .arg(common.units)
            .arg(UnitText(unit.facility), UnitText(*common.value));
      return QStringLiteral(
                 "The units of this facility disagree:\nno value is held by more "
                 "units of %1 than every other")
          .arg(UnitText(unit.facility));
    }
    default:
      return {};
  }
}

FleetWindow::FleetWindow(HistoryStore& store, QWidget* parent)
    : QDialog(parent), store_(store), heard_(store.Changes(), *this) {
  setObjectName(QStringLiteral("FleetWindow"));
  setWindowTitle(QStringLiteral("DialSet   Units"));
  resize(1200, 700);
  // Read before the widgets are built, because the facility list, the problem label and the model
  // all draw on it.
  fleet_ = ReadFleet(store);

  facility_ = new QComboBox;
  facility_->setObjectName(QStringLiteral("ComboUnitsFacility"));
  facility_->setAccessibleName(QStringLiteral("Facility"));
  facility_->addItem(QStringLiteral("every facility"));
  // The set yields each name once and in sorted order; OnHistoryChanged relies on that order for
  // its binary search.
  const std::set<std::string> facilities = [this] {
    std::set<std::string> names;
    for (const FleetUnit& unit : fleet_.units) names.insert(unit.facility);
    return names;
  }();
  for (const std::string& name : facilities) {
    // The name is kept here as stored, beside its display text in the list, so that filtering
    // compares stored names. Entry i here is choice i + 1 of the list, after "every facility".
    facilities_.push_back(name);
    facility_->addItem(UnitText(name));
  }
  differingOnly_ = new QCheckBox(QStringLiteral("Only units that differ from their facility"));
  differingOnly_->setObjectName(QStringLiteral("CheckUnitsDiffering"));

  auto* facilityLabel = PlainLabel(QStringLiteral("Facility"));
  facilityLabel->setBuddy(facility_);
  auto* filters = new QHBoxLayout;
  filters->addWidget(facilityLabel);
  filters->addWidget(facility_, 1);
  filters->addWidget(differingOnly_);

  auto* problem = problem_ = PlainLabel(fleet_.whole ? QString() : PcText(store.Problem()));
  problem->setObjectName(QStringLiteral("LabelUnitsProblem"));
  problem->setWordWrap(true);
  problem->setHidden(fleet_.whole);

  summary_ = PlainLabel();
  summary_->setObjectName(QStringLiteral("LabelUnitsSummary"));

  // The model refers to the member fleet_ itself, so a later reading must change that object.
  model_ = new FleetModel(fleet_, this);
  table_ = new QTableView;
  table_->setObjectName(QStringLiteral("TableUnits"));
  table_->setAccessibleName(QStringLiteral("Units"));
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setDefaultSectionSize(110);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);

  auto* close = new QPushButton(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("CmdUnitsClose"));
  // A push button in a QDialog is otherwise an automatic default, and Enter would close the
  // window.
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  actions->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filters);
  layout->addWidget(problem);
  layout->addWidget(summary_);
  layout->addWidget(table_, 1);
  layout->addLayout(actions);

  // Connected only now, as filling the list changes its index and would call Refilter before
  // model_ and summary_ exist.
  connect(facility_, &QComboBox::currentIndexChanged, this, &FleetWindow::Refilter);
  connect(differingOnly_, &QCheckBox::toggled, this, &FleetWindow::Refilter);
  Refilter();
}

void FleetWindow::Refilter() {
  // Choice 0, "every facility", and -1, no choice, both mean no filter; choice 2 is
  // facilities_[1].
  const int chosen = facility_->currentIndex();
  const std::optional<std::string> facility =
      chosen > 0 ? std::optional(facilities_[static_cast<size_t>(chosen - 1)]) : std::nullopt;
  model_->Show(facility, differingOnly_->isChecked());
  // The counts follow the facility but not the check box: with 10 units of which 3 differ, ticking
  // it leaves 3 rows while the summary still says 10 units, 3 of them differing.
  int units = 0, differing = 0;
  for (const FleetUnit& unit : fleet_.units) {
    if (facility && unit.facility != *facility) continue;
    ++units;
    if (unit.Differs()) ++differing;
  }
  summary_->setText(QStringLiteral("%1 units, %2 of them differ from the most common values of "
                                   "their facility.")
                        .arg(units)
                        .arg(differing));
}

void FleetWindow::OnHistoryChanged(const HistoryChange& change) {
  if (change.source != HistoryChange::Source::TakenFromTeam) return;
  std::vector<UnitKey> units;
  // A sync may bring several events of one unit; the set lets each unit through once, so it is
  // read again once.
  std::set<std::tuple<std::string, std::string, std::string>> seen;
  for (const AddedEvent& event : change.events)
    if (seen.emplace(event.facility, event.room, event.serial).second)
      units.push_back({event.facility, event.room, event.serial});
  if (units.empty()) return;

  // The unit chosen stays chosen, wherever its row goes.
  std::optional<UnitKey> chosen;
  if (const QModelIndexList rows = table_->selectionModel()->selectedRows(); !rows.isEmpty()) {
    const FleetUnit& unit = model_->UnitAt(rows.first().row());
    // The key is copied because the re-reading may change fleet_.units, and the reset in Refilter
    // clears the selection.
    chosen = UnitKey{unit.facility, unit.room, unit.serial};
  }
  // From here until Refilter the model's rows are indices into the fleet as it was, so nothing may
  // read the table in between.
  ReReadUnits(store_, fleet_, units);
  problem_->setText(fleet_.whole ? QString() : PcText(store_.Problem()));
  problem_->setHidden(fleet_.whole);
  // A facility seen for the first time joins the list, in its order.
  for (const UnitKey& unit : units) {
    // Finds the name or the slot that keeps the list sorted. With A and C known, B gets place 1
    // and goes into the combo box at 2, after "every facility" and A.
    const auto place = std::lower_bound(facilities_.begin(), facilities_.end(), unit.facility);
    if (place != facilities_.end() && *place == unit.facility) continue;
    const int index = static_cast<int>(place - facilities_.begin());
    facilities_.insert(place, unit.facility);
    // An insertion above the current choice moves its index and would signal a change, running
    // Refilter midway. The combo box keeps the same facility chosen, and the single call after the
    // loop does the work.
    const QSignalBlocker quiet(facility_);
    facility_->insertItem(index + 1, UnitText(unit.facility));
  }
  Refilter();
  if (!chosen) return;
  // If the filters now hide the unit, no row matches and nothing is selected.
  for (int row = 0; row < model_->rowCount(); ++row) {
    const FleetUnit& unit = model_->UnitAt(row);
    if (unit.facility == chosen->facility && unit.room == chosen->room &&
        unit.serial == chosen->serial) {
      table_->selectRow(row);
      break;
    }
  }
}

}  // namespace dialset
