/*
 * Leads a technician through a ward plan room by room: a chosen row fills the Green Area, a STORE
 * puts it into the unit, and the outcome becomes the row's state in the table. OpenPlan checks the
 * files on another thread and, for a plan without problems, makes the ledger (the rows' states)
 * and then the follower (the chosen row and its STORE); the rest of the panel works from these
 * two. Command events arrive through the listener: OnCommandEvent decides while a STORE runs
 * whether it counts, and leaves changes to the table and the Green Area to a queued call after the
 * command's end. Another PC's events take the same way round a running command.
 */
#include "planwindow/plan_panel.h"

#include <QDate>
#include <QDateTime>
#include <QEventLoop>
#include <QFileDialog>
#include <QFont>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <map>
#include <utility>
#include <variant>

#include "history/unit_text.h"
#include "historywindow/technician_prompt.h"
#include "model/parameter_list.h"
#include "model/technician.h"
#include "plan/kept_serial.h"
#include "plan/row_proof.h"
#include "planwindow/plan_panel_memory.h"
#include "wardreport/ward_lines.h"
#include "wardreport/ward_report.h"

namespace dialset {

namespace {

constexpr const char* kTitle = "Ward plan";

// The window's messages take single-byte text, as the unit's.
std::string Latin1(const std::string& utf8) {
  return UnitBytes(QString::fromStdString(utf8));
}

// An ISO 8601 UTC time as the PC's clock shows it.
std::string LocalTime(const std::string& utc) {
  // A time ending in Z is read as UTC, so 10:00 shows as 12:00 on a PC two hours ahead. A text
  // that is no ISO time is shown as it stands.
  const QDateTime time = QDateTime::fromString(QString::fromStdString(utc), Qt::ISODate);
  if (!time.isValid()) return utc;
  return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

QString StateText(const RowStatus& row) {
  switch (row.state) {
    case RowState::Waiting:
      return QStringLiteral("waiting");
    case RowState::Verified:
      return QStringLiteral("verified (%1)").arg(PcText(LocalTime(row.changedUtc)));
    case RowState::Failed:
      return QStringLiteral("failed (%1)").arg(UnitText(row.reason));
    case RowState::Skipped:
      return QStringLiteral("skipped");
  }
  // The switch has no default, so a compiler can warn of a state that is left out. A value outside
  // the four gives an empty text.
  return {};
}

// What the records of a configuration carry in a field, as the unit keeps it.
UnitConfiguration AsTheUnitHoldsIt(const UnitConfiguration& config) {
  // Packing and unpacking gives the texts the form they have in the records. ChooseRow keeps the
  // room and serial number in that form, because NotTheChosenRoom compares them by plain
  // inequality with values unpacked from records.
  ParameterList list;
  PackParameterList(config, list);
  return UnpackToYellowArea(list);
}

// The records (cells 1 to 24, in order) a STORE of `config` sends.
std::vector<std::string> RecordsOf(const UnitConfiguration& config) {
  ParameterList list;
  PackParameterList(config, list);
  return RecordsOfList(list);
}

// The configuration that records (cells 1 to 24, in order) carry.
UnitConfiguration UnitOfRecords(const std::vector<std::string>& records) {
  ParameterList list;
  // The list counts cells from 1 and the vector from 0, so records[0] goes to cell 1. Records
  // beyond kRecordCount are left out, and a short vector leaves the later cells as a new list has
  // them.
  for (size_t n = 0; n < records.size() && n < static_cast<size_t>(kRecordCount); ++n)
    list[static_cast<int>(n) + 1] = records[n];
  return UnpackToYellowArea(list);
}

QTableWidgetItem* Cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  // Leaving out ItemIsEditable makes the cell read-only. The table owns the item once setItem has
  // taken it.
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QString& tip) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(tip);
  // The name for screen readers drops the ellipsis and the shortcut mark, so "Open plan…" is read
  // as "Open plan".
  button->setAccessibleName(QString(caption).remove(QChar(0x2026)).remove(QChar('&')));
  return button;
}

QLabel* Label(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);  // texts from files are never markup
  label->setWordWrap(true);
  return label;
}

}  // namespace

// Passes the two kinds of events on to the panel's own methods, so the panel need not derive from
// the listener interfaces itself. It holds the panel by reference and must not be called after the
// panel is gone.
class PlanPanel::Listener final : public CommandListener, public HistoryListener {
 public:
  explicit Listener(PlanPanel& panel) : panel_(panel) {}
  void OnCommandEvent(const CommandEvent& event) override { panel_.OnCommandEvent(event); }
  void OnHistoryChanged(const HistoryChange& change) override { panel_.OnHistoryChanged(change); }

 private:
  PlanPanel& panel_;
};

// The subscription is given *listener_, so the class has to declare listener_ before heard_:
// members are initialised in the order of their declaration, whatever the order written here.
// Qt::Window makes the panel a window of its own even with a parent.
PlanPanel::PlanPanel(PlanPanelDeps deps, QWidget* parent)
    : QWidget(parent, Qt::Window),
      deps_(std::move(deps)),
      listener_(new Listener(*this)),
      heard_(std::make_unique<HistorySubscription>(deps_.history.Changes(), *listener_)) {
  setObjectName(QStringLiteral("PlanPanel"));
  setWindowTitle(QString::fromLatin1(kTitle));
  setAccessibleName(QString::fromLatin1(kTitle));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  open_ = Button(this, "CmdPlanOpen", QStringLiteral("Open plan\u2026"),
                 QStringLiteral("Open a plan file (CSV, a row a room) and its template (a palette "
                                "or a JSON file)"));
  checkAgain_ = Button(this, "CmdPlanCheckAgain", QStringLiteral("Check again"),
                       QStringLiteral("Read the plan and its template again, after mending them"));
  changeTechnician_ = Button(this, "CmdPlanTechnician", QStringLiteral("Technician\u2026"),
                             QStringLiteral("Give or change the technician's name"));
  top->addWidget(open_);
  top->addWidget(checkAgain_);
  top->addStretch();
  top->addWidget(changeTechnician_);
  layout->addLayout(top);

  name_ = Label(this, "LabelPlanName");
  name_->setAccessibleDescription(QStringLiteral("Plan"));
  layout->addWidget(name_);
  technician_ = Label(this, "LabelPlanTechnician");
  technician_->setAccessibleDescription(QStringLiteral("Technician"));
  layout->addWidget(technician_);

  problemsSay_ = Label(this, "LabelPlanProblems");
  problemsSay_->setAccessibleDescription(QStringLiteral("Problems of the plan"));
  layout->addWidget(problemsSay_);
  problems_ = new QTableWidget(0, 3, this);
  problems_->setObjectName(QStringLiteral("TablePlanProblems"));
  problems_->setAccessibleName(QStringLiteral("Problems of the plan"));
  problems_->setHorizontalHeaderLabels(
      {QStringLiteral("Row"), QStringLiteral("Column"), QStringLiteral("Problem")});
  problems_->horizontalHeader()->setStretchLastSection(true);
  problems_->verticalHeader()->hide();
  problems_->setSelectionBehavior(QAbstractItemView::SelectRows);
  problems_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(problems_);

  rooms_ = new QTableWidget(0, 4, this);
  rooms_->setObjectName(QStringLiteral("TablePlanRooms"));
  rooms_->setAccessibleName(QStringLiteral("Rooms of the plan"));
  rooms_->setAccessibleDescription(
      QStringLiteral("Each room's row of the plan file, its serial number and its state"));
  rooms_->setHorizontalHeaderLabels({QStringLiteral("Row"), QStringLiteral("Room"),
                                     QStringLiteral("Serial number"), QStringLiteral("State")});
  rooms_->horizontalHeader()->setStretchLastSection(true);
  rooms_->verticalHeader()->hide();
  rooms_->setSelectionBehavior(QAbstractItemView::SelectRows);
  rooms_->setSelectionMode(QAbstractItemView::SingleSelection);
  rooms_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  rooms_->setTabKeyNavigation(false);  // Tab leaves the table for the buttons
  layout->addWidget(rooms_, 1);

  now_ = Label(this, "LabelPlanNow");
  now_->setAccessibleDescription(QStringLiteral("What the plan waits for"));
  layout->addWidget(now_);

  auto* actions = new QHBoxLayout;
  choose_ = Button(this, "CmdPlanChoose", QStringLiteral("Fill Green Area"),
                   QStringLiteral("Fill the Green Area from the template and the chosen room's "
                                  "row; then press STORE into Device"));
  skip_ = Button(this, "CmdPlanSkip", QStringLiteral("Skip"),
                 QStringLiteral("Leave the chosen room out of the plan"));
  startAgain_ = Button(this, "CmdPlanStartAgain", QStringLiteral("Start again\u2026"),
                       QStringLiteral("Commission the same ward again as a new run: every room "
                                      "waiting; this run stays in the history with its report"));
  report_ = Button(this, "CmdPlanReport", QStringLiteral("Ward report\u2026"),
                   QStringLiteral("Write the ward report (PDF): a summary of every room, then each "
                                  "verified room's commissioning report"));
  csv_ = Button(this, "CmdPlanCsv", QStringLiteral("Export CSV\u2026"),
                QStringLiteral("Write every room's state as a CSV file"));
  for (QPushButton* b : {choose_, skip_, startAgain_}) actions->addWidget(b);
  actions->addStretch();
  for (QPushButton* b : {report_, csv_}) actions->addWidget(b);
  layout->addLayout(actions);

  connect(open_, &QPushButton::clicked, this, &PlanPanel::AskAndOpenPlan);
  connect(checkAgain_, &QPushButton::clicked, this, &PlanPanel::CheckAgain);
  connect(changeTechnician_, &QPushButton::clicked, this, &PlanPanel::ChangeTechnician);
  connect(choose_, &QPushButton::clicked, this, [this] {
    if (const auto row = SelectedRow()) ChooseRow(*row);
  });
  connect(skip_, &QPushButton::clicked, this, [this] {
    if (const auto row = SelectedRow()) SkipRow(*row);
  });
  // Activating a room does the same as the Fill Green Area button but does not pass through the
  // button's enabled state, so ChooseRow checks for itself whether a row can be chosen now.
  connect(rooms_, &QTableWidget::itemActivated, this, [this] {
    if (const auto row = SelectedRow()) ChooseRow(*row);
  });
  connect(rooms_, &QTableWidget::itemSelectionChanged, this, &PlanPanel::UpdateButtons);
  connect(startAgain_, &QPushButton::clicked, this, &PlanPanel::StartAgain);
  connect(report_, &QPushButton::clicked, this, &PlanPanel::WriteWardReport);
  connect(csv_, &QPushButton::clicked, this, &PlanPanel::ExportCsv);

  // The name is read straight from the folder here. Technician() is the way that may ask for one,
  // when a plan is opened from the dialogs or a report is built.
  const std::string kept = ReadTechnicianName(deps_.folder);
  technician_->setText(QStringLiteral("Technician: ") +
                       (kept.empty() ? QStringLiteral("none given") : PcText(kept)));
  problems_->hide();
  Say(QStringLiteral("Open a plan file and its template."));
  UpdateButtons();
  resize(560, 640);
}

PlanPanel::~PlanPanel() {
  // The recorder outlives the panel: no later STORE is this plan's.
  if (follower_) follower_->Stop();
}

CommandListener& PlanPanel::Follower() {
  return *listener_;
}

// The tag for the event of a STORE that is about to go. It is empty when no row is chosen, when
// the chosen row still waits for the unit's serial number, or when the configuration is not the
// row's. OnCommandEvent makes the same tests, so the tag and the counting follow the same rules.
PlanTag PlanPanel::StoreTag(const UnitConfiguration& going) const {
  if (!follower_ || !ChosenRow()) return {};
  // A STORE the plan will not count carries no tag, so its event is no row's.
  if (ChosenRowKeepsUnitSerial() && !unitSerialTaken_) return {};
  if (NotTheChosenRoom(RecordsOf(going))) return {};
  return follower_->Tag();
}

// Gives the sentence to show when the records are not the chosen room's, or nothing when they are.
// It needs an open plan, which both callers ensure by first finding a chosen row.
std::optional<QString> PlanPanel::NotTheChosenRoom(const std::vector<std::string>& records) const {
  // The Green Area was changed after the row filled it: what goes to the
  // unit is not that room, and the plan does not count it.
  const UnitConfiguration going = UnitOfRecords(records);
  // This also holds a row without a serial number to the one taken from its unit. The comparison
  // with the row further down would let other serial numbers through, as the plan names none for
  // that row.
  if (going.RoomNr != chosenRoom_ || going.SerialNr != chosenSerial_)
    return QStringLiteral(
        "The Green Area no longer holds the chosen room's room and serial number: this STORE is "
        "not counted for the plan.");
  // Edited after the row filled it, or pasted over: the same room and serial
  // number with other settings are not the plan's room.
  const PlanRow* row = FindRow(*plan_, ChosenRow().value_or(0));
  // A row that cannot be found counts as different, so such a STORE is refused and not counted.
  const std::optional<std::string> differs =
      row ? RecordsDifferFromRow(*plan_, *row, records) : std::string("no row");
  if (!differs) return std::nullopt;
  return QStringLiteral(
             "The Green Area no longer holds the chosen room's settings (%1): this STORE is not "
             "counted for the plan.")
      .arg(UnitText(*differs));
}

CalendarDate PlanPanel::Today() const {
  if (deps_.today) return deps_.today();
  const QDate d = QDate::currentDate();
  return CalendarDate{d.year(), d.month(), d.day()};
}

void PlanPanel::Say(const QString& text) {
  now_->setText(text);
}

QString PlanPanel::AskOpen(const QString& title, const QString& filter) {
  // A function given in deps_ answers in place of the dialog. Either way an empty name means that
  // nothing was chosen, and the callers then stop without changing anything.
  if (deps_.openFileName) return deps_.openFileName(title, filter);
  return QFileDialog::getOpenFileName(this, title, QString::fromStdString(deps_.folder.string()),
                                      filter);
}

QString PlanPanel::AskSave(const QString& title, const QString& suggested, const QString& filter) {
  // The suggested name is joined to the working folder, so the dialog opens there with the name
  // filled in. A function given in deps_ gets the bare name.
  if (deps_.saveFileName) return deps_.saveFileName(title, suggested, filter);
  return QFileDialog::getSaveFileName(
      this, title, QString::fromStdString((deps_.folder / suggested.toStdString()).string()),
      filter);
}

std::string PlanPanel::Technician() {
  const std::string name =
      deps_.technician ? deps_.technician() : TechnicianNameOrAsk(deps_.folder, this);
  technician_->setText(QStringLiteral("Technician: ") +
                       (name.empty() ? QStringLiteral("none given") : PcText(name)));
  return name;
}

void PlanPanel::ChangeTechnician() {
  const std::string name = ChangeTechnicianName(deps_.folder, this);
  technician_->setText(QStringLiteral("Technician: ") +
                       (name.empty() ? QStringLiteral("none given") : PcText(name)));
}

void PlanPanel::AskAndOpenPlan() {
  const QString planFile =
      AskOpen(QStringLiteral("Open a ward plan"), QStringLiteral("Plans (*.csv);;All files (*)"));
  if (planFile.isEmpty()) return;
  const QString templ = AskOpen(QStringLiteral("The plan's template: a palette or a JSON file"),
                                QStringLiteral("All files (*)"));
  if (templ.isEmpty()) return;
  // A palette of the working folder is named as the console program names it.
  std::filesystem::path templatePath = templ.toStdString();
  // The full path stands unless the template lies directly in the working folder. With the folder
  // /w, /w/a.json becomes a.json, while /w/sub/a.json and /x/a.json keep their whole path.
  std::string templateName = templatePath.string();
  std::error_code error;
  // equivalent compares the folders on disk, so another spelling of the same folder matches too.
  // With the error code it does not throw for a folder that cannot be looked up but returns false,
  // and the full path stays.
  if (std::filesystem::equivalent(templatePath.parent_path(), deps_.folder, error))
    templateName = templatePath.filename().string();
  // Called for its prompt and for the label it sets; the name itself is not needed to open the
  // plan.
  Technician();
  OpenPlan(planFile.toStdString(), templateName);
}

void PlanPanel::CheckAgain() {
  if (!plan_) return;
  // These are copies because OpenPlan takes references and resets plan_ before it uses them.
  // References into the old plan would dangle there.
  const std::filesystem::path planFile = plan_->planFile;
  const std::string templateName = plan_->templateName;
  OpenPlan(planFile, templateName);
}

void PlanPanel::OpenLastPlan() {
  // A plan that is open already is kept; the remembered one is only for a panel without a plan.
  if (plan_) return;
  if (const auto last = RecallPlan(deps_.folder)) OpenPlan(last->planFile, last->templateName);
}

// Loads the plan on a pool thread while a local event loop keeps the window alive. Clicks, command
// events and history changes are therefore delivered in the middle of this call, which is why
// OpenPlan sets checking_ before it. Nothing is returned when the panel was destroyed meanwhile.
std::optional<Plan> PlanPanel::CheckOffThread(const std::filesystem::path& planFile,
                                              const std::string& templateName) {
  decltype(deps_.loadPlan) load = deps_.loadPlan;
  if (!load) load = LoadPlan;
  // The task owns copies of all it needs and never touches the panel, which may be destroyed
  // before it ends. Today() is evaluated here, on the calling thread.
  QFuture<Plan> future = QtConcurrent::run([load = std::move(load), folder = deps_.folder, planFile,
                                            templateName, today = Today()]() -> Plan {
    // An exception that left the task would come out again at takeResult. Instead it becomes a
    // plan with one problem at row 0 and column 0, which ShowProblems lists as "template" with no
    // column, and OpenPlan makes no ledger for it.
    try {
      return load(folder, planFile, templateName, today);
    } catch (...) {
      // Out of memory, at worst: a plan that cannot start.
      Plan plan;
      plan.planFile = planFile;
      plan.name = planFile.filename().string();
      plan.templateName = templateName;
      plan.problems.push_back({0, 0, {}, "the plan could not be checked"});
      return plan;
    }
  });
  QFutureWatcher<Plan> watcher;
  QEventLoop loop;
  // Connected before setFuture, so that the end of a very short check cannot be missed.
  connect(&watcher, &QFutureWatcher<Plan>::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(future);
  // Turns null if an event handled by the loop destroys the panel. After that no member may be
  // used, neither here nor in the caller.
  const QPointer<PlanPanel> self(this);
  if (!future.isFinished()) loop.exec();
  // The program may be ending, which ends every event loop: the check is
  // short, so it is waited for.
  future.waitForFinished();
  if (!self) return std::nullopt;
  return future.takeResult();
}

// Returns true when the plan is open and its rooms can be chosen. It refuses while a command runs,
// which may belong to the present plan, and while another check is under way.
bool PlanPanel::OpenPlan(const std::filesystem::path& planFile, const std::string& templateName) {
  if (commandRunning_ || checking_) return false;
  // Taken down in the reverse order of making: the follower was made from the ledger, and the
  // ledger from the plan.
  if (follower_) follower_->Stop();
  follower_.reset();
  ledger_.reset();
  plan_.reset();
  // Set before the event loop runs. Until it is cleared, a second OpenPlan returns at once,
  // history changes are passed over, and Refresh below disables the buttons.
  checking_ = true;
  name_->setText(QStringLiteral("Plan: ") + PcText(planFile.filename().string()) +
                 QStringLiteral("   Template: ") + PcText(templateName));
  ShowProblems();
  Refresh();
  Say(QStringLiteral("Checking the plan\u2026"));
  std::optional<Plan> checked = CheckOffThread(planFile, templateName);
  if (!checked) return false;  // the panel is gone
  checking_ = false;
  plan_ = std::make_unique<Plan>(std::move(*checked));
  // A plan that cannot be remembered for next time still opens; one whose ledger does not open
  // cannot start. There is room for one reason, so the ledger's replaces the other.
  std::string notKept;
  if (const auto why = RememberPlan(deps_.folder, {planFile, templateName})) notKept = *why;

  if (plan_->problems.empty()) {
    ledger_ = std::make_unique<PlanLedger>(deps_.history, *plan_);
    if (ledger_->Open()) {
      HistoryStore& history = deps_.history;
      follower_ = std::make_unique<PlanFollower>(*ledger_, *deps_.recorder, history.Changes());
    } else {
      // Problem() is read before the ledger is let go. Without a ledger no follower is made, so
      // the two are either both there or both missing when OpenPlan is done.
      notKept = "the plan's state cannot be kept in the history: " + ledger_->Problem();
      ledger_.reset();
    }
  }
  ShowProblems();
  ShowName();
  if (!notKept.empty())
    problemsSay_->setText(problemsSay_->text() + QStringLiteral("\n") + PcText(notKept));
  Refresh();
  if (ledger_) {
    const int left = ledger_->RowsLeft();
    Say(left == 0 ? QStringLiteral("Every room is verified or skipped.")
                  : QStringLiteral("%1 of %2 rooms left. Choose a room and fill the Green Area.")
                        .arg(left)
                        .arg(plan_->rows.size()));
    // The next room is only selected, not chosen: the Green Area stays as it is until the
    // technician asks for it to be filled.
    if (const auto next = ledger_->NextRow()) {
      // The table is searched by the row number kept under UserRole, because the plan's row
      // numbers are not the table's indexes.
      for (int r = 0; r < rooms_->rowCount(); ++r)
        if (rooms_->item(r, 0)->data(Qt::UserRole).toInt() == *next) rooms_->selectRow(r);
    }
  } else {
    Say(QStringLiteral("The plan cannot start."));
  }
  UpdateButtons();
  return ledger_ != nullptr;
}

void PlanPanel::ShowProblems() {
  // Dropping all rows first also clears the problems of the plan shown before, which is all that
  // happens when there is no plan or it has no problems.
  problems_->setRowCount(0);
  if (!plan_ || plan_->problems.empty()) {
    problems_->hide();
    problemsSay_->setText({});
    return;
  }
  const auto& list = plan_->problems;
  const int count = ProblemCount(*plan_);
  problemsSay_->setText(
      QStringLiteral("The plan cannot start: %1 %2. Mend the files, then press Check again.")
          .arg(count)
          .arg(count == 1 ? QStringLiteral("problem") : QStringLiteral("problems")));
  // The first problems in file order, then a row that counts the rest.
  problems_->setRowCount(static_cast<int>(list.size()) + (plan_->moreProblems > 0 ? 1 : 0));
  if (plan_->moreProblems > 0) {
    // The summary goes below the listed problems. With 50 listed and 7 more, the table has 51 rows
    // and index 50 tells of the other 7.
    const int last = static_cast<int>(list.size());
    problems_->setItem(last, 0, Cell({}));
    problems_->setItem(last, 1, Cell({}));
    problems_->setItem(last, 2, Cell(PcText(MoreProblemsText(plan_->moreProblems))));
  }
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const PlanProblem& p = list[static_cast<size_t>(i)];
    // Row 0 marks a problem of the template, not of a row in the plan file.
    const QString row = p.row == 0 ? QStringLiteral("template") : QString::number(p.row);
    QString column;
    // A column of 0 leaves the cell empty. Column 3 with the name "room" shows as "3 (room)", and
    // without a name as "3".
    if (p.column > 0) {
      column = QString::number(p.column);
      if (!p.columnName.empty()) column += QStringLiteral(" (") + UnitText(p.columnName) + ")";
    }
    problems_->setItem(i, 0, Cell(row));
    problems_->setItem(i, 1, Cell(column));
    problems_->setItem(i, 2, Cell(PcText(p.what)));
  }
  problems_->resizeColumnsToContents();
  problems_->show();
}

std::vector<RowStatus> PlanPanel::Rows() const {
  return ledger_ ? ledger_->Rows() : std::vector<RowStatus>{};
}

// The panel keeps no chosen row of its own but asks the follower, so the mark in the table and the
// tests on a STORE speak of the same row. Without a follower no row is chosen.
std::optional<int> PlanPanel::ChosenRow() const {
  return follower_ ? follower_->Following() : std::nullopt;
}

// An empty serial number in the plan means that the unit keeps its own, which has to be read
// before a STORE can count.
bool PlanPanel::ChosenRowKeepsUnitSerial() const {
  const std::optional<int> chosen = ChosenRow();
  const PlanRow* row = chosen && plan_ ? FindRow(*plan_, *chosen) : nullptr;
  return row && row->serial.empty();
}

// The row highlighted in the table, by its number in the plan. It is not the same as the chosen
// row, whose values are in the Green Area.
std::optional<int> PlanPanel::SelectedRow() const {
  const auto selected = rooms_->selectionModel()->selectedRows();
  if (selected.isEmpty()) return std::nullopt;
  return rooms_->item(selected.first().row(), 0)->data(Qt::UserRole).toInt();
}

// Builds the table anew from the ledger. The selection is remembered as a plan row number and set
// again on the row that carries it.
void PlanPanel::Refresh() {
  const std::optional<int> selected = SelectedRow();
  const std::optional<int> chosen = ChosenRow();
  const std::vector<RowStatus> rows = Rows();
  // Filling the table would otherwise report selection changes halfway through. With the signals
  // held back the buttons are not told of the final selection, hence the call to UpdateButtons at
  // the end.
  const QSignalBlocker quiet(rooms_);
  rooms_->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const RowStatus& row = rows[static_cast<size_t>(i)];
    QTableWidgetItem* number = Cell(QString::number(row.number));
    number->setData(Qt::UserRole, row.number);
    QString state = StateText(row);
    // The comparison with an empty optional is false, so no row is marked or bold when none is
    // chosen.
    if (chosen == row.number) state += QStringLiteral(" \u2014 in the Green Area");
    QTableWidgetItem* cells[] = {number, Cell(UnitText(row.room)), Cell(UnitText(row.serial)),
                                 Cell(state)};
    for (int c = 0; c < 4; ++c) {
      QTableWidgetItem* cell = cells[c];
      QFont font = rooms_->font();
      font.setBold(chosen == row.number);
      cell->setFont(font);
      rooms_->setItem(i, c, cell);
    }
    if (selected == row.number) rooms_->selectRow(i);
  }
  rooms_->resizeColumnsToContents();
  rooms_->setEnabled(ledger_ != nullptr);
  UpdateButtons();
}

void PlanPanel::UpdateButtons() {
  // Choosing, skipping and starting again change the Green Area or the rows, so they wait for a
  // running command. The report and the CSV need only a ledger and stay available meanwhile.
  const bool ready = ledger_ != nullptr && !commandRunning_;
  const bool selected = SelectedRow().has_value();
  open_->setEnabled(!commandRunning_ && !checking_);
  checkAgain_->setEnabled(plan_ != nullptr && !commandRunning_ && !checking_);
  choose_->setEnabled(ready && selected);
  skip_->setEnabled(ready && selected);
  startAgain_->setEnabled(ready);
  report_->setEnabled(ledger_ != nullptr);
  csv_->setEnabled(ledger_ != nullptr);
}

// Fills the Green Area from the row and makes it the one the next STORE is for. False means that
// nothing was chosen: no ledger, a command running, a number the plan does not have, or a "no" to
// storing a verified room again.
bool PlanPanel::ChooseRow(int number) {
  if (!ledger_ || commandRunning_) return false;
  const PlanRow* row = FindRow(*plan_, number);
  const std::optional<RowStatus> status = ledger_->Row(number);
  if (!row || !status) return false;
  const QString room = UnitText(row->room);
  if (status->state == RowState::Verified &&
      // The room is the unit's single-byte text, as the window's messages take it.
      !deps_.screen.AskYesNo("Room " + row->room + " is verified already. Store it again?", kTitle))
    return false;
  // Verified and skipped rows are settled, so the ledger has to be told that they are taken up
  // again. Waiting and failed rows go on without this.
  if (status->state == RowState::Verified || status->state == RowState::Skipped)
    ledger_->ChooseAgain(number);

  // The installation date stays as the Green Area holds it: today's.
  const UnitConfiguration green = deps_.screen.ReadArea(Area::Green);
  UnitConfiguration config = RowConfiguration(*plan_, *row, Today());
  // A row without a serial number keeps the unit's, which only a READ of
  // the unit tells: never the template's, which would go into every unit.
  const bool keepsUnitSerial = row->serial.empty();
  // Cleared at each choice, so that a serial number read for an earlier row never counts as read
  // for this one.
  unitSerialTaken_ = false;
  if (keepsUnitSerial) config.SerialNr.clear();
  config.YearIndex = green.YearIndex;
  config.MonthIndex = green.MonthIndex;
  config.DateIndex = green.DateIndex;
  deps_.screen.WriteArea(Area::Green, config);
  const UnitConfiguration held = AsTheUnitHoldsIt(config);
  // Both are set before Follow, because from then on StoreTag and OnCommandEvent measure a STORE
  // against them.
  chosenRoom_ = held.RoomNr;
  chosenSerial_ = held.SerialNr;
  follower_->Follow(number);
  Refresh();
  if (keepsUnitSerial)
    Say(QStringLiteral("Room %1 (row %2) is in the Green Area and keeps the unit's own serial "
                       "number: press READ from Device with the unit plugged in, then STORE "
                       "into Device.")
            .arg(room)
            .arg(number));
  else
    Say(QStringLiteral("Room %1 (row %2) is in the Green Area: press STORE into Device.")
            .arg(room)
            .arg(number));
  return true;
}

// Takes the serial number of the unit just read into the Green Area, for a chosen row that gives
// none; for other rows a READ changes nothing. If the unit or its number is refused, the row stays
// chosen and another READ can be tried.
void PlanPanel::TakeUnitSerial(const std::vector<std::string>& records) {
  const std::optional<int> chosen = ChosenRow();
  const PlanRow* row = chosen ? FindRow(*plan_, *chosen) : nullptr;
  if (!row || !row->serial.empty() || !ledger_) return;
  const UnitConfiguration unit = UnitOfRecords(records);
  // The padding is removed for the comparison with the ledger's rows. A verified row that is
  // itself the chosen one passes, so a room can be stored again into the same unit.
  const std::string unitRoom = WithoutPadding(unit.RoomNr);
  const std::string unitSerial = WithoutPadding(unit.SerialNr);
  // The unit just stored, still on the line, is not the next room's.
  if (const auto held = ledger_->VerifiedRowHeldBy(unitRoom, unitSerial);
      held && held->number != row->number) {
    Say(QStringLiteral("The unit read holds room %1 (row %2), verified already: plug in the unit "
                       "for room %3 and READ it.")
            .arg(UnitText(held->room))
            .arg(held->number)
            .arg(UnitText(row->room)));
    return;
  }
  // A refusal returns before the Green Area is written and before unitSerialTaken_ is set, so a
  // first STORE after it would still not be counted.
  const KeptSerial kept = KeepUnitSerial(*plan_, *ledger_, row->number, unit.SerialNr);
  if (!kept.problem.empty()) {
    Say(QStringLiteral("Room %1 cannot keep the unit's serial number: %2. Give the row a serial "
                       "number in the plan.")
            .arg(UnitText(row->room))
            .arg(UnitText(kept.problem)));
    return;
  }
  // The area is read back so that only the serial number changes. Other edits made since the row
  // filled it stay, and NotTheChosenRoom still finds them.
  UnitConfiguration green = deps_.screen.ReadArea(Area::Green);
  green.SerialNr = kept.serial;
  deps_.screen.WriteArea(Area::Green, green);
  // Without this the expected serial number would still be the one from the cleared field in
  // ChooseRow, and the coming STORE would be refused as not the chosen room's.
  chosenSerial_ = AsTheUnitHoldsIt(green).SerialNr;
  unitSerialTaken_ = true;
  follower_->Follow(row->number);
  Say(QStringLiteral("Room %1 (row %2) keeps the unit's serial number %3: press STORE into "
                     "Device.")
          .arg(UnitText(row->room))
          .arg(row->number)
          .arg(UnitText(kept.serial)));
}

void PlanPanel::SkipRow(int number) {
  if (!ledger_ || commandRunning_) return;
  // Asked before Stop, as the follower is what knows the chosen row. Only skipping the chosen room
  // moves on to the next; skipping another leaves the Green Area alone.
  const bool wasChosen = ChosenRow() == number;
  if (wasChosen) follower_->Stop();
  ledger_->Skip(number);
  Refresh();
  if (wasChosen) ChooseNextWaiting();
}

void PlanPanel::StartAgain() {
  if (!ledger_ || commandRunning_ || checking_) return;
  if (!deps_.screen.AskYesNo("Start the ward " + plan_->name +
                                 " again? Every room will be waiting; this run stays in the "
                                 "history, and its report can still be written.",
                             kTitle))
    return;
  // Stopped before the new run begins, so that the row chosen in the old run is not carried into
  // it.
  if (follower_) follower_->Stop();
  if (!ledger_->StartNewRun()) {
    problemsSay_->setText(QStringLiteral("The new run could not be kept in the history: ") +
                          PcText(ledger_->Problem()));
    return;
  }
  ShowName();
  Refresh();
  ChooseNextWaiting();
}

void PlanPanel::ShowName() {
  QString name = QStringLiteral("Plan: ") + PcText(plan_->name) + QStringLiteral("   Template: ") +
                 PcText(plan_->templateName);
  // The first run shows no number; from the second on the name ends with, for example, "Run 2".
  if (ledger_ && ledger_->RunNumber() > 1)
    name += QStringLiteral("   Run %1").arg(ledger_->RunNumber());
  name_->setText(name);
}

// Selects and chooses the first waiting row in the ledger's order, which fills the Green Area at
// once. Failed rows are passed over: of verified, failed, waiting, waiting it takes the third.
// With none waiting it only tells how many failed.
void PlanPanel::ChooseNextWaiting() {
  for (const RowStatus& row : Rows())
    if (row.state == RowState::Waiting) {
      for (int r = 0; r < rooms_->rowCount(); ++r)
        if (rooms_->item(r, 0)->data(Qt::UserRole).toInt() == row.number) rooms_->selectRow(r);
      ChooseRow(row.number);
      return;
    }
  int failed = 0;
  for (const RowStatus& row : Rows()) failed += row.state == RowState::Failed;
  Say(failed == 0 ? QStringLiteral("Every room is verified or skipped.")
                  : QStringLiteral("No room is waiting; %1 failed. Choose one to store it again.")
                        .arg(failed));
}

// Expects a command's events in order: its start, its records, its end. The start decides whether
// a STORE is for the chosen row, the sent records can still rule it out, and the end hands the
// results to a queued call.
void PlanPanel::OnCommandEvent(const CommandEvent& event) {
  namespace e = command_event;
  try {
    if (const auto* started = std::get_if<e::Started>(&event)) {
      commandRunning_ = true;
      running_ = started->command;
      // Records of an earlier command are dropped, so a READ that brings none cannot pass off old
      // ones as its own.
      unitRecords_.clear();
      storeFollowed_ = started->command == DeviceCommandKind::Store && ChosenRow().has_value();
      if (storeFollowed_ && ChosenRowKeepsUnitSerial() && !unitSerialTaken_) {
        // Stored now, the unit would lose its serial number: not the room's
        // store. The row stays chosen, waiting for a READ.
        storeFollowed_ = false;
        // Noted before Stop, after which the follower can no longer be relied on for it. The
        // queued call at the command's end follows this row again.
        resumeRow_ = ChosenRow();
        follower_->Stop();
        Say(QStringLiteral("Room %1 keeps the unit's own serial number, and no unit was read since "
                           "it was chosen: this STORE is not counted for the plan. READ from "
                           "Device, then STORE into Device.")
                .arg(UnitText(chosenRoom_)));
      }
      UpdateButtons();
    } else if (const auto* received = std::get_if<e::RecordsReceived>(&event);
               received && running_ == DeviceCommandKind::Read) {
      // Only kept here; they are used at the end, once the READ is known to have succeeded.
      unitRecords_ = received->records;
    } else if (const auto* sent = std::get_if<e::RecordsSent>(&event); sent && storeFollowed_) {
      // Tests the records that really went out, not what the Green Area holds now. Unlike the case
      // of an unread serial number, no row is noted for resuming, so the room has to be chosen
      // again.
      if (const std::optional<QString> why = NotTheChosenRoom(sent->records)) {
        storeFollowed_ = false;
        follower_->Stop();
        Say(*why);
      }
    }
    // Comes after the tests above, so a STORE that was ruled out has already stopped the follower,
    // and before the end is handled below, so LastResult is up to date when AfterStore reads it.
    if (follower_) follower_->OnCommandEvent(event);
    if (const auto* ended = std::get_if<e::Ended>(&event)) {
      const bool followed = storeFollowed_ && ended->command == DeviceCommandKind::Store;
      // A READ of the unit for a row that keeps the unit's serial number.
      std::vector<std::string> unitRead;
      // A READ that failed or brought fewer than kRecordCount records leaves unitRead empty, and
      // no serial number is taken: 23 of 24 records count as none.
      if (ended->command == DeviceCommandKind::Read && ended->outcome == DeviceOutcome::Done &&
          unitRecords_.size() >= static_cast<size_t>(kRecordCount))
        unitRead = std::move(unitRecords_);
      // Taken and emptied in one step, so that a row noted for this command is not resumed after a
      // later one.
      const std::optional<int> resume = std::exchange(resumeRow_, std::nullopt);
      storeFollowed_ = false;
      // Has to be false before the queued call runs, because ChooseRow, which AfterStore reaches
      // through ChooseNextWaiting, refuses while a command runs.
      commandRunning_ = false;
      // The command is still ending: the Green Area changes after it.
      QMetaObject::invokeMethod(
          this,
          [this, followed, unitRead = std::move(unitRead), resume] {
            // Done first, since Refresh marks the chosen row and TakeUnitSerial needs one. The
            // call is bound to the panel, so Qt drops it if the panel is destroyed before it runs.
            if (resume && plan_) follower_->Follow(*resume);
            if (followed) {
              AfterStore();
            } else {
              Refresh();
              if (!unitRead.empty()) TakeUnitSerial(unitRead);
            }
            // What a sync took while the command ran.
            if (!takenMeanwhile_.empty()) TakeUp(std::exchange(takenMeanwhile_, {}));
          },
          Qt::QueuedConnection);
    }
  } catch (...) {
    // Following the plan never changes a command.
  }
}

void PlanPanel::OnHistoryChanged(const HistoryChange& change) {
  try {
    // This PC's own events are the follower's; a plan being checked takes
    // up every event when it opens.
    if (change.source != HistoryChange::Source::TakenFromTeam || !ledger_ || checking_) return;
    // The events are copied behind those already waiting, so several syncs during one command are
    // taken up together and in the order they came.
    if (commandRunning_) {
      // The rows change after the command, as they do for its own STORE.
      takenMeanwhile_.insert(takenMeanwhile_.end(), change.events.begin(), change.events.end());
      return;
    }
    TakeUp(change.events);
  } catch (...) {
    // Showing another PC's rooms never disturbs the panel.
  }
}

void PlanPanel::TakeUp(const std::vector<AddedEvent>& events) {
  // The table is redrawn only when a row changed; its selection stays.
  if (ledger_ && ledger_->TakeUp(events)) Refresh();
}

// Shows the new state of the stored row and then acts on the follower's result. A STORE without a
// result only redraws the table.
void PlanPanel::AfterStore() {
  Refresh();
  // A state that could not be kept is told here, and on the History button.
  if (ledger_ && !ledger_->Problem().empty())
    problemsSay_->setText(QStringLiteral("The plan's state could not be kept in the history: ") +
                          PcText(ledger_->Problem()));
  else if (ledger_)
    problemsSay_->clear();
  if (!follower_ || !follower_->LastResult()) return;
  // A reference into the follower, to be read before ChooseNextWaiting makes it follow another
  // row.
  const PlanFollower::Result& result = *follower_->LastResult();
  if (result.verified) {
    ChooseNextWaiting();
  } else {
    Say(QStringLiteral("Row %1 failed: %2. It stays chosen: press STORE into Device to try again.")
            .arg(result.row)
            .arg(UnitText(result.reason)));
  }
}

// Fills the report for both the PDF and the CSV, and may ask for the technician's name on the way.
// It returns false without a ledger, and the caller then opens no dialog.
bool PlanPanel::BuildReport(WardReport& report) {
  if (!ledger_) return false;
  report = WardReportOf(*plan_, *ledger_, deps_.history, Technician());
  return true;
}

void PlanPanel::WriteWardReport() {
  WardReport report;
  // Built before the dialog opens, because the suggested file name is derived from the report.
  if (!BuildReport(report)) return;
  const QString path =
      AskSave(QStringLiteral("Write the ward report"), PcText(WardReportFileName(report, "pdf")),
              QStringLiteral("PDF (*.pdf)"));
  if (path.isEmpty()) return;
  const std::string why = WriteWardReportPdf(report, path.toStdString());
  // An empty reason means that the file was written. Otherwise the reason is turned into the
  // single-byte text that the message takes.
  deps_.screen.ShowMessage(why.empty() ? "The ward report is written."
                                       : "The ward report could not be written: " + Latin1(why),
                           kTitle);
}

void PlanPanel::ExportCsv() {
  WardReport report;
  if (!BuildReport(report)) return;
  const QString path =
      AskSave(QStringLiteral("Export the plan's state"), PcText(WardReportFileName(report, "csv")),
              QStringLiteral("CSV (*.csv)"));
  // Cancelling the dialog ends here without a message, and no file is written.
  if (path.isEmpty()) return;
  const std::string why = WriteWardReportCsv(report, path.toStdString());
  deps_.screen.ShowMessage(why.empty() ? "The plan's state is written."
                                       : "The plan's state could not be written: " + Latin1(why),
                           kTitle);
}

}  // namespace dialset
