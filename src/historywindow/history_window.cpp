/*
 * Lists the history's events page by page, shows the selected one's records as a form, and lets it
 * be loaded, compared or reported, or all events exported. Refresh starts over with the first page
 * for the filters, ShowMore appends the next, and OnHistoryChanged slips in events a sync took.
 * events_, recordsRead_, the list's rows and the comparison choices run in step: event i is row i
 * and choice i + 1, so an insertion must reach all four. Records are read only on demand, so an
 * event has to pass through WithRecords before they are used.
 */
#include "history_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>
#include <utility>

#include "history/csv_export.h"
#include "history/event_compare.h"
#include "history/event_configuration.h"
#include "history/event_words.h"
#include "history/unit_text.h"
#include "historyreport/report.h"
#include "historywindow/fleet_window.h"
#include "historywindow/technician_prompt.h"
#include "model/lights.h"

namespace dialset {

namespace {

constexpr int kGreenAreaChoice = 0;  // the first entry of ComboHistoryCompareWith
// The entries of ComboHistoryWho.
constexpr int kEveryone = 0;
constexpr int kThisPc = 1;

// The lowest byte is red, the next green, the third blue: 65535 is 0x00ffff and gives red 255,
// green 255, blue 0, which is yellow.
QColor ColourOf(int number) {
  return QColor(number & 0xff, (number >> 8) & 0xff, (number >> 16) & 0xff);
}

QTableWidget* MakeTable(const char* name, int rows, const QStringList& columns) {
  auto* table = new QTableWidget(rows, static_cast<int>(columns.size()));
  table->setObjectName(QString::fromLatin1(name));
  table->setHorizontalHeaderLabels(columns);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return table;
}

// Every label shows its text as it stands: a text from the history or the
// unit that looks like markup is drawn as those characters, never as markup.
QLabel* PlainLabel(const QString& text = {}) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The table takes ownership of the new item and deletes one that already stood in the cell.
void SetCell(QTableWidget& table, int row, int column, const QString& text) {
  table.setItem(row, column, new QTableWidgetItem(text));
}

// Where each row of the source form takes its values: a full source's eight
// members, or the few members of presence, maintenance and cancel in the
// columns of the same kind.
struct FormRow {
  std::string label;
  // The member is also the column number of its cell in the form.
  std::vector<std::pair<SourceMember, FieldId>> cells;
  // Passed on to LightColourFor when the row's light cell is coloured.
  bool codeBlueRow = false;
};

// One row a call source that has a field in the table, its cells in the
// order of the columns.
std::vector<FormRow> FormRows() {
  std::vector<FormRow> rows;
  for (int s = 0; s < kCallSourceCount; ++s) {
    const auto source = static_cast<CallSource>(s);
    FormRow row{SourceLabel(source), {}, source == CallSource::CodeBlue};
    // A member without a field adds no cell, so a row can have fewer cells than the table has
    // columns; ShowForm leaves those places blank.
    for (int m = 0; m < kSourceMemberCount; ++m) {
      const auto member = static_cast<SourceMember>(m);
      for (const Field& field : Fields())
        if (field.form && field.form->row == source && field.form->column == member)
          row.cells.emplace_back(member, field.id);
    }
    // Sources without a field are skipped, so a row number is not a CallSource number: if source 2
    // had none, source 3 would take row 2. The constructor and ShowForm both number rows by this
    // list, which keeps labels and values together.
    if (!row.cells.empty()) rows.push_back(row);
  }
  return rows;
}

// The settings shown a line each beside the table of call sources.
const std::vector<FieldId>& SettingRows() {
  return ReaderOrder(ReaderList::HistorySettings);
}

// The id at the end tells apart two events with the same command and time in the comparison list.
QString EventName(const StoredEvent& e) {
  return QStringLiteral("%1 %2 (%3)")
      .arg(PcText(CommandWord(e.event.command)), UnitText(e.timeLocal), QString::number(e.id));
}

}  // namespace

// heard_ is given deps_ because the parameter has been moved from by then. Members are initialised
// in the order of their declaration, so deps_ has to be declared before heard_.
HistoryWindow::HistoryWindow(HistoryWindowDeps deps, QWidget* parent)
    : QDialog(parent), deps_(std::move(deps)), heard_(deps_.store.Changes(), *this) {
  setObjectName(QStringLiteral("HistoryWindow"));
  setWindowTitle(QStringLiteral("DialSet   History of every unit"));
  resize(1100, 760);

  auto* filters = new QHBoxLayout;
  // Each edit of a filter reads the first page anew. No filter's text may be set during
  // construction, because Refresh uses list_ and compareWith_, which are created further down.
  const auto filter = [&](const char* name, const char* label) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setClearButtonEnabled(true);
    filters->addWidget(PlainLabel(QString::fromLatin1(label)));
    filters->addWidget(edit);
    connect(edit, &QLineEdit::textChanged, this, &HistoryWindow::Refresh);
    return edit;
  };
  facility_ = filter("TxtHistoryFacility", "Name");
  room_ = filter("TxtHistoryRoom", "Room #");
  serial_ = filter("TxtHistorySerial", "Serial #");
  who_ = new QComboBox;
  who_->setObjectName(QStringLiteral("ComboHistoryWho"));
  who_->addItem(QStringLiteral("everyone"));
  who_->addItem(QStringLiteral("this PC"));
  who_->setCurrentIndex(deps_.teamServerNamed ? kEveryone : kThisPc);
  auto* whoLabel = PlainLabel(QStringLiteral("Events of"));
  whoLabel->setBuddy(who_);
  who_->setAccessibleName(QStringLiteral("Events of"));
  filters->addWidget(whoLabel);
  filters->addWidget(who_);
  // Connected after the starting choice is set; otherwise setting it could run Refresh while list_
  // and compareWith_ do not exist yet.
  connect(who_, &QComboBox::currentIndexChanged, this, &HistoryWindow::Refresh);

  list_ =
      MakeTable("TableHistoryEvents", 0,
                {QStringLiteral("Time"), QStringLiteral("Command"), QStringLiteral("Name"),
                 QStringLiteral("Room #"), QStringLiteral("Serial #"), QStringLiteral("Outcome"),
                 QStringLiteral("PC"), QStringLiteral("Technician"), QStringLiteral("Login")});
  // PC and technician are what an event says of itself; the login is the
  // server's word for who sent a team event.
  list_->horizontalHeaderItem(8)->setToolTip(
      QStringLiteral("The team server's login that sent the event (empty for this PC's)"));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(list_, &QTableWidget::itemSelectionChanged, this, &HistoryWindow::ShowSelected);
  // The next page comes when the list is scrolled to its end.
  connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // Refresh resets next_ before it empties the list, so a scroll bar falling back to its end
    // during that asks for no page.
    if (next_ && value == list_->verticalScrollBar()->maximum()) ShowMore();
  });

  about_ = PlainLabel();
  about_->setObjectName(QStringLiteral("LabelHistoryEvent"));
  about_->setWordWrap(true);
  about_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  // Why the list is not whole, when a reading of the file failed or was stopped.
  problem_ = PlainLabel();
  problem_->setObjectName(QStringLiteral("LabelHistoryProblem"));
  problem_->setWordWrap(true);
  problem_->setHidden(true);

  QStringList members;
  for (int m = 0; m < kSourceMemberCount; ++m)
    members << PcText(MemberLabel(static_cast<SourceMember>(m)));
  const std::vector<FormRow> rows = FormRows();
  sources_ = MakeTable("TableHistoryForm", static_cast<int>(rows.size()), members);
  QStringList rowLabels;
  for (const FormRow& row : rows) rowLabels << PcText(row.label);
  sources_->setVerticalHeaderLabels(rowLabels);

  site_ = MakeTable("TableHistorySite", static_cast<int>(SettingRows().size()),
                    {QStringLiteral("Value")});
  QStringList siteLabels;
  for (FieldId id : SettingRows()) siteLabels << PcText(FieldLabel(FieldOf(id)));
  site_->setVerticalHeaderLabels(siteLabels);

  compareWith_ = new QComboBox;
  compareWith_->setObjectName(QStringLiteral("ComboHistoryCompareWith"));
  const auto button = [this](const char* name, const char* caption, void (HistoryWindow::*act)()) {
    auto* b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(QString::fromLatin1(name));
    // Keeps Enter in a filter field from pressing one of these buttons, such as the one that loads
    // into the Green Area.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, act);
    return b;
  };
  load_ = button("CmdHistoryLoad", "Load into Green Area", &HistoryWindow::LoadSelected);
  compare_ = button("CmdHistoryCompare", "Compare\u2026", &HistoryWindow::CompareSelected);
  report_ = button("CmdHistoryReport", "Report\u2026", &HistoryWindow::ReportSelected);
  export_ = button("CmdHistoryExport", "Export CSV\u2026", &HistoryWindow::ExportCsv);
  more_ = button("CmdHistoryMore", "More events", &HistoryWindow::ShowMore);
  auto* units = button("CmdHistoryUnits", "Units\u2026", &HistoryWindow::ShowUnits);
  auto* technician =
      button("CmdHistoryTechnician", "Technician\u2026", &HistoryWindow::AskTechnician);
  technician->setToolTip(
      QStringLiteral("Who is working on this PC: the name goes with every event from now on "
                     "and onto the reports"));
  auto* close = new QPushButton(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("CmdHistoryClose"));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* actions = new QHBoxLayout;
  actions->addWidget(load_);
  actions->addWidget(compare_);
  actions->addWidget(PlainLabel(QStringLiteral("with")));
  actions->addWidget(compareWith_, 1);
  actions->addWidget(report_);
  actions->addWidget(export_);
  actions->addWidget(more_);
  actions->addWidget(units);
  actions->addWidget(technician);
  actions->addWidget(close);

  auto* form = new QHBoxLayout;
  form->addWidget(sources_, 3);
  form->addWidget(site_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filters);
  layout->addWidget(problem_);
  layout->addWidget(list_, 2);
  layout->addWidget(about_);
  layout->addLayout(form, 3);
  layout->addLayout(actions);

  // Comes last because it touches the list, the labels, the form tables and the buttons, all of
  // which must exist.
  Refresh();
}

void HistoryWindow::Refresh() {
  // Emptying the list and selecting a row would each signal a new selection and run ShowSelected
  // while events_ and the rows are out of step. The blocker holds the signals back until the end.
  const QSignalBlocker blocker(list_);
  events_.clear();
  recordsRead_.clear();
  next_.reset();
  list_->clearContents();
  list_->setRowCount(0);
  compareWith_->clear();
  compareWith_->addItem(QStringLiteral("the current Green Area"));
  const auto text = [](const QLineEdit* edit) { return UnitBytes(edit->text()); };
  // No starting place is given, so the store begins with its first page.
  AddRows(deps_.store.EventsPage(
      {text(facility_), text(room_), text(serial_), who_->currentIndex() == kThisPc}, std::nullopt,
      kPageSize));
  if (!events_.empty()) list_->selectRow(0);
  // Called by hand because the list's signals are blocked. It is needed with no events too, to
  // clear the form and disable the buttons.
  ShowSelected();
}

void HistoryWindow::ShowMore() {
  if (!next_) return;
  const QSignalBlocker blocker(list_);
  // The filters are read again, not remembered: they are still those of the page before, since a
  // change to one runs Refresh, which starts over.
  const auto text = [](const QLineEdit* edit) { return UnitBytes(edit->text()); };
  // The place is taken out before the reading, so another call before AddRows finds no next page
  // and cannot append the same one twice. AddRows then stores the place that came with the new
  // page.
  const std::optional<PagePlace> after = std::exchange(next_, std::nullopt);
  AddRows(deps_.store.EventsPage(
      {text(facility_), text(room_), text(serial_), who_->currentIndex() == kThisPc}, after,
      kPageSize));
}

void HistoryWindow::AddRows(EventPage page) {
  // This speaks of the store's latest reading, so it must be asked before anything else is read;
  // callers pass the page straight in for that reason.
  const bool whole = deps_.store.LastReadWhole();
  problem_->setText(whole ? QString() : QString::fromStdString(deps_.store.Problem()));
  problem_->setHidden(whole);
  // No place means no further page, which disables the button and makes ShowMore return at once.
  next_ = page.next;
  more_->setEnabled(next_.has_value());

  const int first = static_cast<int>(events_.size());
  for (StoredEvent& e : page.events) {
    events_.push_back(std::move(e));
    // A page's events start out as not having their records read; WithRecords fetches them when
    // needed.
    recordsRead_.push_back(false);
  }
  // The rows are made first and only the new ones filled: with 50 events shown and a page of 20,
  // first is 50 and rows 50 to 69 are written.
  list_->setRowCount(static_cast<int>(events_.size()));
  for (int row = first; row < static_cast<int>(events_.size()); ++row) {
    ShowRow(row);
    compareWith_->addItem(EventName(events_[static_cast<size_t>(row)]));
  }
  export_->setEnabled(!events_.empty());
}

// The column numbers here must match the order of the headings given to MakeTable in the
// constructor.
void HistoryWindow::ShowRow(int row) {
  const StoredEvent& e = events_[static_cast<size_t>(row)];
  SetCell(*list_, row, 0, UnitText(e.timeLocal));
  SetCell(*list_, row, 1, PcText(CommandWord(e.event.command)));
  SetCell(*list_, row, 2, UnitText(e.facility));
  SetCell(*list_, row, 3, UnitText(e.room));
  SetCell(*list_, row, 4, UnitText(e.serial));
  SetCell(*list_, row, 5, UnitText(VerdictLine(e.event)));
  SetCell(*list_, row, 6, PcText(e.pc));
  SetCell(*list_, row, 7, PcText(e.technician));
  SetCell(*list_, row, 8, PcText(e.sentBy));
}

void HistoryWindow::OnHistoryChanged(const HistoryChange& change) {
  // Only the events a sync took: this PC's own are never made while the
  // History window is open (it opens window-modal).
  if (change.source != HistoryChange::Source::TakenFromTeam || who_->currentIndex() == kThisPc)
    return;
  std::vector<long long> ids;
  // Events without a positive id are left out of the lookup.
  for (const AddedEvent& event : change.events)
    if (event.id > 0) ids.push_back(event.id);
  const auto text = [](const QLineEdit* edit) { return UnitBytes(edit->text()); };
  // The store applies the three text filters to these ids, so an event that does not match never
  // reaches the list. The last filter is false because "this PC" has already returned above.
  std::vector<StoredEvent> found =
      deps_.store.EventsAmong({text(facility_), text(room_), text(serial_), false}, ids);
  if (found.empty()) return;

  const bool wasEmpty = events_.empty();
  const QSignalBlocker blocker(list_);
  // Newest first, as the pages come: an event goes where its time puts it;
  // one older than the last page shown comes with the next page.
  const auto newer = [](const StoredEvent& a, const StoredEvent& b) {
    // Both sides are compared time first, then id, the larger first: of two events at the same
    // time, id 12 stands above id 11. The binary search below needs events_ to be in exactly this
    // order.
    return std::tie(a.timeUtc, a.id) > std::tie(b.timeUtc, b.id);
  };
  for (StoredEvent& e : found) {
    // Finds the first event that is not newer than this one, which is the event itself if it is in
    // the list.
    const auto place = std::lower_bound(events_.begin(), events_.end(), e, newer);
    if (place != events_.end() && place->id == e.id) continue;  // shown already
    // Past the end with a further page to come, the event is left to ShowMore. With no further
    // page the list reaches the oldest event, and this one is appended.
    if (place == events_.end() && next_) continue;
    // Worked out before the insertion, which makes `place` invalid.
    const int row = static_cast<int>(place - events_.begin());
    events_.insert(place, std::move(e));
    // The flag goes in at the same row as the event; otherwise later events would take over their
    // neighbours' flags and records would be read twice or not at all.
    recordsRead_.insert(recordsRead_.begin() + row, false);
    // Rows and choices below move down with what is selected among them.
    list_->insertRow(row);
    ShowRow(row);
    // One further down than the row, because choice 0 is the current Green Area: row 3 becomes
    // choice 4.
    compareWith_->insertItem(row + 1, EventName(events_[static_cast<size_t>(row)]));
  }
  export_->setEnabled(!events_.empty());
  if (wasEmpty && !events_.empty()) {
    // As opening the window would: the newest event chosen.
    list_->selectRow(0);
    // Needed because the blocker holds back the signal of selectRow. A list that already had
    // events keeps its selection and the form stays as it is.
    ShowSelected();
  }
}

// The pointer leads into events_, so it holds only until events are added or the list is
// refreshed. An index past the end gives null.
const StoredEvent* HistoryWindow::WithRecords(size_t index) {
  if (index >= events_.size()) return nullptr;
  // LoadRecords fills the event in place. When it returns false the flag stays false, so the next
  // call tries again; the event is returned either way, perhaps without records.
  if (!recordsRead_[index]) recordsRead_[index] = deps_.store.LoadRecords(events_[index]);
  return &events_[index];
}

void HistoryWindow::ShowUnits() {
  // open() returns at once, so the window has to live on the heap and delete itself when closed.
  auto* units = new FleetWindow(deps_.store, this);
  units->setAttribute(Qt::WA_DeleteOnClose);
  units->open();
}

void HistoryWindow::AskTechnician() {
  auto* prompt = new TechnicianPrompt(deps_.store.File().parent_path(), this);
  prompt->setAttribute(Qt::WA_DeleteOnClose);
  prompt->open();
}

const StoredEvent* HistoryWindow::Selected() const {
  const int row = list_->currentRow();
  // A table can keep a current row while nothing is selected, so the row alone does not prove a
  // selection.
  if (row < 0 || row >= static_cast<int>(events_.size()) || list_->selectedItems().isEmpty())
    return nullptr;
  return &events_[row];
}

void HistoryWindow::ShowSelected() {
  // The records must be in the event before the lines below test for them, as they decide which
  // buttons are enabled.
  if (Selected()) WithRecords(static_cast<size_t>(list_->currentRow()));
  const StoredEvent* e = Selected();
  const bool hasRecords = e && !RecordsOf(e->event).empty();
  load_->setEnabled(hasRecords);
  compare_->setEnabled(hasRecords);
  // A report needs a STORE with records, whereas loading and comparing take any event that has
  // records.
  report_->setEnabled(e && e->event.command == DeviceCommandKind::Store && hasRecords);
  export_->setEnabled(!events_.empty());
  if (!e) {
    about_->setText(events_.empty() ? QStringLiteral("No events.") : QString());
    // An empty configuration wipes out the values of the event selected before.
    ShowForm({});
    return;
  }
  const DeviceEvent& event = e->event;
  QString about =
      QStringLiteral("%1 on %2, %3 UTC. Unit version: %4. %5.")
          .arg(PcText(CommandWord(event.command)), PcText(PortText(event)), UnitText(e->timeUtc),
               event.unitVersion.empty() ? QStringLiteral("not received")
                                         : UnitText(event.unitVersion),
               UnitText(VerdictLine(event)));
  if (event.command == DeviceCommandKind::Store)
    about += QStringLiteral(" Records sent: %1 of 24.").arg(event.sentCount);
  if (!event.sent.empty())
    about += QStringLiteral(" The form shows what was sent.");
  else if (!event.received.empty())
    about += QStringLiteral(" The form shows what was received.");
  else
    about += QStringLiteral(" No records came or went.");
  about_->setText(about);
  ShowForm(ConfigurationOf(event));
}

void HistoryWindow::ShowForm(const UnitConfiguration& unit) {
  const std::vector<FormRow> rows = FormRows();
  // Removes the cells but keeps the headings, so places without a field stay blank and no colour
  // is left from the event before.
  sources_->clearContents();
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (const auto& [member, id] : rows[r].cells) {
      const std::string& text = TextOf(unit, id);
      auto* item = new QTableWidgetItem(UnitText(text));
      // A text that is no light letter is looked up as an empty one for its colour, while the cell
      // still shows the text itself.
      if (member == SourceMember::Light)
        item->setBackground(ColourOf(LightColourFor(IsLightLetter(text) ? text : std::string(),
                                                    Area::Green, rows[r].codeBlueRow)));
      sources_->setItem(r, static_cast<int>(member), item);
    }
  }
  // Rows follow SettingRows(), the same list that gave the labels in the constructor; a changed
  // order there moves both together.
  for (int r = 0; r < static_cast<int>(SettingRows().size()); ++r)
    SetCell(*site_, r, 0, UnitText(TextOf(unit, SettingRows()[static_cast<size_t>(r)])));
}

void HistoryWindow::LoadSelected() {
  // The event's records were already asked for when ShowSelected ran for this selection.
  if (const StoredEvent* e = Selected()) LoadIntoGreenArea(deps_.screen, e->event, deps_.paste);
}

void HistoryWindow::CompareSelected() {
  const StoredEvent* e = Selected();
  if (!e) return;
  const int choice = compareWith_->currentIndex();
  UnitConfiguration other;
  QString otherName;
  // Choice 0 is the Green Area, and -1, no choice, is treated the same way.
  if (choice <= kGreenAreaChoice) {
    other = AsStored(deps_.screen.ReadArea(Area::Green));
    otherName = QStringLiteral("Green Area");
  } else {
    // The other event may never have been selected, so its records are fetched here. Choice 4 is
    // event 3. Reading records does not resize events_, so `e` stays valid.
    const StoredEvent* o = WithRecords(static_cast<size_t>(choice - 1));
    if (!o) return;
    other = ConfigurationOf(o->event);
    otherName = EventName(*o);
  }
  const std::vector<FieldDifference> differences = Differences(ConfigurationOf(e->event), other);

  // The dialog gets copies of the texts, so it stays correct when the list behind it changes, and
  // it deletes itself when closed.
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("DialogHistoryCompare"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Compare"));
  auto* table = MakeTable("TableHistoryDifferences", static_cast<int>(differences.size()),
                          {QStringLiteral("Field"), EventName(*e), otherName});
  for (int r = 0; r < static_cast<int>(differences.size()); ++r) {
    SetCell(*table, r, 0, PcText(FieldLabel(FieldOf(differences[r].field))));
    SetCell(*table, r, 1, UnitText(differences[r].first));
    SetCell(*table, r, 2, UnitText(differences[r].second));
  }
  auto* layout = new QVBoxLayout(dialog);
  auto* summary =
      PlainLabel(differences.empty() ? QStringLiteral("No field differs.")
                                     : QStringLiteral("%1 fields differ.").arg(differences.size()));
  summary->setObjectName(QStringLiteral("LabelHistoryDifferences"));
  layout->addWidget(summary);
  layout->addWidget(table);
  dialog->resize(700, 500);
  dialog->show();
}

QString HistoryWindow::AskFileName(const QString& title, const QString& suggested,
                                   const QString& filter) {
  // A function supplied in deps_ takes the place of the system's file dialog.
  if (deps_.saveFileName) return deps_.saveFileName(title, suggested, filter);
  return QFileDialog::getSaveFileName(this, title, suggested, filter);
}

void HistoryWindow::Tell(const std::string& prompt, const char* title) {
  deps_.screen.ShowMessage(prompt, title);
}

void HistoryWindow::ReportSelected() {
  const StoredEvent* e = Selected();
  if (!e || e->event.command != DeviceCommandKind::Store) return;
  // The suggestion is a file in the folder of the history file itself.
  const QString suggested =
      QString::fromStdString((deps_.store.File().parent_path() / ReportFileName(*e)).string());
  const QString path =
      AskFileName(QStringLiteral("Report"), suggested, QStringLiteral("PDF (*.pdf)"));
  // An empty name means the dialog was cancelled: nothing is written and no message shown.
  if (path.isEmpty()) return;
  // An empty answer means success; otherwise it is the reason, which goes into the message.
  const std::string why = WriteReport(*e, path.toStdString());
  if (why.empty())
    Tell("  Report written:  " + path.toStdString() + "  ", "Report");
  else
    Tell("  The report could NOT be written:  " + why + "  ", "Report");
}

void HistoryWindow::ExportCsv() {
  const QString suggested =
      QString::fromStdString((deps_.store.File().parent_path() / "dialset-history.csv").string());
  const QString path =
      AskFileName(QStringLiteral("Export CSV"), suggested, QStringLiteral("CSV (*.csv)"));
  if (path.isEmpty()) return;
  // Every event, whatever the filters show; a part of them would pass for all.
  const std::vector<StoredEvent> all = deps_.store.Events();
  // After an incomplete reading the target file is not even opened, so an earlier export under
  // that name stays as it was.
  if (!deps_.store.LastReadWhole()) {
    Tell("  The CSV file could NOT be written:  " + deps_.store.Problem() + "  ", "Export CSV");
    return;
  }
  const std::string csv = EventsCsv(all);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
  // leaves the old file whole.
  QSaveFile file(path);
  // The steps stop at the first failure: if fewer bytes are written than asked, commit is not
  // called and the temporary file is discarded.
  if (file.open(QIODevice::WriteOnly) &&
      file.write(csv.data(), static_cast<qint64>(csv.size())) == static_cast<qint64>(csv.size()) &&
      file.commit())
    Tell("  Exported " + std::to_string(all.size()) + " events:  " + path.toStdString() + "  ",
         "Export CSV");
  else
    Tell("  The CSV file could NOT be written:  " + file.errorString().toStdString() + "  ",
         "Export CSV");
}

}  // namespace dialset
