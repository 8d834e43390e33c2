/*
 * Shows the system's serial ports in a table and gives the chosen one a COMn. Refresh scans and
 * hands the result to ShowPorts, which skips the rebuild when nothing changed and otherwise has
 * OnChosenPortChanged renew the advice, the Assign button and the suggested COMn. Assign calls
 * AssignPort, then goes through ShowPorts again without a new scan. A table row and its entries in
 * ports_ and shownRows_ share one index, so the three are replaced together.
 */
#include "window/port_finder_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "link/port_assignment.h"

namespace dialset {

namespace {

constexpr const char* kTitle = "Ports";

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QString ComsText(const std::vector<int>& coms) {
  QStringList names;
  for (int com : coms) names << Q(ComName(com));
  return names.isEmpty() ? QStringLiteral("none yet") : names.join(QStringLiteral(", "));
}

// What matters most comes first; the long stable name takes the room left.
std::vector<QString> RowOf(const SystemPort& port, const std::vector<int>& coms) {
  // These eight cells follow the order of the header labels set in the constructor. ShowPorts
  // reads one cell for each table column, so a column added there needs its cell here.
  return {Q(port.path),         ComsText(coms),       Q(AccessText(port)), Q(port.description),
          Q(port.manufacturer), Q(port.serialNumber), Q(UsbIdOf(port)),    Q(port.stableName)};
}

}  // namespace

// The body reads setup_, since the parameter has been moved from. The setup holds its port list by
// reference, so that list must outlive the dialog.
PortFinderDialog::PortFinderDialog(PortFinderSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)) {
  setObjectName(QStringLiteral("PortFinder"));
  setWindowTitle(QString::fromLatin1(kTitle));
  setModal(false);

  auto* heading = new QLabel(
      setup_.naming == PortNaming::Windows
          ? QStringLiteral("The serial ports of this PC. On Windows COMn is the port itself: "
                           "choose one and press Assign to choose it in the port list.")
          : QStringLiteral("The serial ports of this PC. Choose one, pick a COMn and press "
                           "Assign: DialSet makes COMn in the working folder lead to it."));
  heading->setWordWrap(true);

  table_ = new QTableWidget(0, 8);
  table_->setObjectName(QStringLiteral("TablePorts"));
  table_->setHorizontalHeaderLabels({"Port", "Reached as", "Access", "Description", "Manufacturer",
                                     "Serial number", "USB id", "Stable name"});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  connect(table_, &QTableWidget::itemSelectionChanged, this,
          &PortFinderDialog::OnChosenPortChanged);

  advice_ = new QLabel;
  advice_->setObjectName(QStringLiteral("LabelPortAdvice"));
  advice_->setWordWrap(true);
  advice_->setTextInteractionFlags(Qt::TextSelectableByMouse);  // the command can be copied

  comList_ = new QComboBox;
  comList_->setObjectName(QStringLiteral("ComboAssignCOM"));
  // Index and number differ by one: COM 3 sits at index 2. OnChosenPortChanged subtracts the one
  // and Assign adds it back.
  for (int com = 1; com <= kLastCom; ++com) comList_->addItem(Q(ComName(com)));
  assign_ = new QPushButton(QStringLiteral("Assign"));
  assign_->setObjectName(QStringLiteral("CmdAssignPort"));
  connect(assign_, &QPushButton::clicked, this, &PortFinderDialog::Assign);
  auto* close = new QPushButton(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("CmdClosePorts"));
  connect(close, &QPushButton::clicked, this, &QDialog::close);

  result_ = new QLabel;
  result_->setObjectName(QStringLiteral("LabelAssignResult"));
  result_->setWordWrap(true);
  result_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* assignRow = new QHBoxLayout;
  assignRow->addWidget(new QLabel(QStringLiteral("Assign to")));
  assignRow->addWidget(comList_);
  assignRow->addWidget(assign_);
  assignRow->addStretch();
  assignRow->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(table_, 1);
  layout->addWidget(advice_);
  layout->addLayout(assignRow);
  layout->addWidget(result_);
  resize(1200, 340);

  // A scan of the system's ports costs a few milliseconds of processor time,
  // so the list is read again only while the dialog is shown.
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("TimerPorts"));
  timer_->setInterval(kRefreshMilliseconds);
  // Nor while a device command runs: a scan would hold up its waits.
  connect(timer_, &QTimer::timeout, this, [this] {
    if (assignEnabled_) Refresh();
  });
}

void PortFinderDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Scanned at once, as the timer's first tick comes only after a full interval of 1.5 seconds.
  Refresh();
  timer_->start();
}

void PortFinderDialog::hideEvent(QHideEvent* event) {
  timer_->stop();
  QDialog::hideEvent(event);
}

void PortFinderDialog::Refresh() {
  const std::vector<SystemPort> ports = setup_.ports.Ports();
  ShowPorts(ports);
  // Told even when ShowPorts found nothing new; PortHints uses this to update its hints without a
  // scan of its own.
  if (setup_.refreshed) setup_.refreshed(ports);
}

void PortFinderDialog::ShowPorts(const std::vector<SystemPort>& ports) {
  std::vector<std::vector<QString>> rows;
  for (const auto& port : ports)
    rows.push_back(RowOf(port, ComsReaching(setup_.folder, port, ports, setup_.naming)));
  // The rows are compared as well as the ports, because a COMn can come to lead elsewhere while
  // the ports stay the same.
  if (rows == shownRows_ && ports == ports_) return;  // keep the user's place in an unchanged list

  const SystemPort* chosen = ChosenPort();
  // The path is copied because ChosenPort points into ports_, which is replaced just below.
  const std::string chosenPath = chosen ? chosen->path : std::string();
  ports_ = ports;
  shownRows_ = std::move(rows);
  // Filling the table and selecting a row would otherwise report selection changes halfway
  // through; the handler is called once by hand at the end instead.
  QSignalBlocker quiet(table_);
  table_->setRowCount(static_cast<int>(shownRows_.size()));
  // The first row is the fallback when the chosen port is gone, and -1 means there is no row to
  // select. With B chosen in A, B, C, a list of A, C selects A, while a list of A, D, B selects
  // row 2.
  int chosenRow = shownRows_.empty() ? -1 : 0;
  for (int row = 0; row < table_->rowCount(); ++row) {
    for (int column = 0; column < table_->columnCount(); ++column) {
      auto* cell = new QTableWidgetItem(shownRows_[row][column]);
      cell->setToolTip(cell->text());  // a long stable name is read whole here
      table_->setItem(row, column, cell);
    }
    if (ports_[row].path == chosenPath) chosenRow = row;
  }
  table_->resizeColumnsToContents();
  if (chosenRow >= 0) table_->selectRow(chosenRow);
  quiet.unblock();
  OnChosenPortChanged();
}

const SystemPort* PortFinderDialog::ChosenPort() const {
  const int row = table_->currentRow();
  if (row < 0 || row >= static_cast<int>(ports_.size())) return nullptr;
  return &ports_[row];
}

void PortFinderDialog::OnChosenPortChanged() {
  const SystemPort* port = ChosenPort();
  assign_->setEnabled(assignEnabled_ && port != nullptr);
  if (!port) {
    // Forgotten so that the same port, plugged in again, gets a fresh suggestion.
    suggestedFor_.clear();
    advice_->setText(
        QStringLiteral("No serial port found. Plug the adapter in: this list "
                       "refreshes by itself."));
    return;
  }
  const std::vector<int> coms = ComsReaching(setup_.folder, *port, ports_, setup_.naming);
  // Advice about the port itself goes before the line on which COMn reaches it.
  std::string advice = AdviceFor(*port);
  if (advice.empty())
    advice = coms.empty() ? "No COMn leads to " + port->path + " yet: pick one and press Assign."
                          : port->path + " is reached as " + ComsText(coms).toStdString() + ".";
  advice_->setText(Q(advice));
  // A new choice of port gets its own suggestion; a refresh keeps the user's pick.
  if (port->path != suggestedFor_) {
    suggestedFor_ = port->path;
    comList_->setCurrentIndex(SuggestedCom(setup_.folder, *port, ports_, setup_.naming) - 1);
  }
}

void PortFinderDialog::Assign() {
  const SystemPort* port = ChosenPort();
  if (!port || !assignEnabled_) return;
  const Assignment assignment = AssignPort(
      setup_.folder, comList_->currentIndex() + 1, *port,
      [this](const std::string& question) {
        // With no ask callback the answer counts as No. The fields are prompt, title, yesNo and an
        // empty detail.
        return setup_.ask && setup_.ask({question, kTitle, true, {}});
      },
      setup_.naming);
  result_->setText(Q(assignment.text));
  if (assignment.done && setup_.choose) setup_.choose(assignment.com);
  const std::vector<SystemPort> ports = ports_;
  // Empty remembered rows also make ShowPorts rebuild when the new texts equal the old ones.
  shownRows_.clear();  // the COMn column changed
  ShowPorts(ports);
  // No scan took place, but the listener works out its COMn routes from the folder, which the
  // assignment may have changed.
  if (setup_.refreshed) setup_.refreshed(ports_);
}

void PortFinderDialog::SetAssignEnabled(bool enabled) {
  assignEnabled_ = enabled;
  // The flag also holds back the timer's refresh, so a visible list catches up at the first tick
  // after it is set again.
  assign_->setEnabled(enabled && ChosenPort() != nullptr);
}

}  // namespace dialset
