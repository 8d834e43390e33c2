/*
 * Drives the history window through its own widgets, found by object name, over a real history
 * file that simulated STOREs and READs have filled. A test stores its events first and then calls
 * Open; where the history changes under an open window, Refresh makes the window read it again.
 * The window asks for file names through a callback, so a test sets the answer in chosenFile and
 * reads the offered name from suggestedFile. Messages and questions are recorded in screen.events,
 * which tests clear just before the click they check.
 */
#include "historywindow/history_window.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include "history_fixture.h"
#include "historywindow/technician_prompt.h"
#include "model/technician.h"
#include "sql_connection.h"
#include "window/area_commands.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// The rows below follow from ThreeEvents and the newest-first order: row 0 is the READ of room
// 311, row 1 the store into 311 and row 2 the store into 204.
class HistoryWindowTest : public HistoryTest {
 protected:
  // Verified stores into room 204, then into room 311 (serial ZZ-9), then a
  // READ of that unit, which now holds room 311.
  void ThreeEvents() {
    Store();
    screen.green.RoomNr = "311";
    screen.green.SerialNr = "ZZ-9";
    Store();
    Read();
  }

  // The callback captures the fixture, so the window must be gone before the fixture is; the
  // unique_ptr held in the test body sees to that. History() is evaluated here, so a test that has
  // reset the history gets it opened again by this call.
  std::unique_ptr<HistoryWindow> Open() {
    auto window = std::make_unique<HistoryWindow>(
        HistoryWindowDeps{History(), screen, PastedGreenArea,
                          [this](const QString&, const QString& suggested, const QString&) {
                            suggestedFile = suggested;
                            return chosenFile;
                          }});
    window->show();
    return window;
  }

  // A missing widget is reported by its name and null is returned. The check is an EXPECT because
  // gtest's ASSERT macros return without a value and do not compile in a function that returns
  // one.
  template <typename T>
  static T* Find(HistoryWindow& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  // A cell without an item reads as an empty string, so a comparison with "" holds for a missing
  // cell as well as for an empty one.
  static QString Cell(QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
  }

  // A verified STORE as a history file may hold it: facility and version as given.
  void RecordStore(const std::string& facility, const std::string& version) {
    // Works on a copy, so screen.green keeps its own facility for the rest of the test.
    UnitConfiguration green = screen.green;
    green.FacilityName = facility;
    DeviceEvent event;
    event.command = DeviceCommandKind::Store;
    event.outcome = EventOutcome::Verified;
    event.unitVersion = version;
    event.sent = Packed(green);
    // The read-back equals what was sent, which keeps the records consistent with the Verified
    // outcome.
    event.received = event.sent;
    event.sentCount = 24;
    event.port = 1;
    event.endedAt = std::chrono::system_clock::now();
    History().Record(event);
  }

  // Empty stands for a cancelled file dialog, and that is the state each test starts in.
  QString chosenFile;
  QString suggestedFile;  // what the window offered last
};

TEST_F(HistoryWindowTest, ListsTheEventsNewestFirstAndShowsTheChosenOnesForm) {
  ThreeEvents();
  auto window = Open();
  auto* list = Find<QTableWidget>(*window, "TableHistoryEvents");
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(Cell(list, 0, 1), "READ");
  EXPECT_EQ(Cell(list, 1, 3), "311");
  EXPECT_EQ(Cell(list, 2, 5), "Verified: the unit holds what was stored");

  auto* form = Find<QTableWidget>(*window, "TableHistoryForm");
  EXPECT_EQ(form->verticalHeaderItem(0)->text(), "CALL Button");
  EXPECT_EQ(form->horizontalHeaderItem(0)->text(), "Phone # 1");
  EXPECT_EQ(Cell(form, 0, 0), "0123456789");
  // Form rows are call sources and columns their fields, so row 3, column 6 is the light of one
  // source: its letter is "G" and its cell is painted green. Row 5 in the same column has the pale
  // background of no light.
  EXPECT_EQ(Cell(form, 3, 6), "G") << "Pendant light";
  EXPECT_EQ(form->item(3, 6)->background().color(), QColor(0, 192, 0));
  EXPECT_EQ(form->item(5, 6)->background().color(), QColor(192, 192, 255))
      << "the Code Blue row without a light";
  auto* site = Find<QTableWidget>(*window, "TableHistorySite");
  EXPECT_EQ(Cell(site, 5, 0), "311") << "the newest event, the READ, is shown first";
  EXPECT_EQ(Cell(site, 7, 0), "2007");

  // Selecting another row refills the same site table, so the pointer found earlier now shows room
  // 204 instead of 311.
  list->selectRow(2);
  EXPECT_EQ(Cell(site, 5, 0), "204");
  EXPECT_TRUE(
      Find<QLabel>(*window, "LabelHistoryEvent")->text().contains("Records sent: 24 of 24"));
}

// PC and technician are what an event says; the login beside them is the
// team server's word for who sent it.
TEST_F(HistoryWindowTest, ShowsTheLoginThatSentATeamEventBesidePcAndTechnician) {
  Store();
  // The times lie an hour ahead of now, later than the store just made, so the team's event is
  // expected in row 0 and this PC's store in row 1.
  KeepTeamEvent("33333333-3333-4333-8333-333333333333", DeviceCommandKind::Read,
                Packed(screen.green), UtcFromNow(std::chrono::hours(1)),
                UtcFromNow(std::chrono::hours(1)), "anna", "pc-b", "Ben Olsen");
  auto window = Open();
  Find<QComboBox>(*window, "ComboHistoryWho")->setCurrentIndex(0);  // everyone's
  auto* list = Find<QTableWidget>(*window, "TableHistoryEvents");
  ASSERT_EQ(list->rowCount(), 2);
  ASSERT_EQ(list->columnCount(), 9);
  EXPECT_EQ(list->horizontalHeaderItem(6)->text(), "PC");
  EXPECT_EQ(list->horizontalHeaderItem(7)->text(), "Technician");
  EXPECT_EQ(list->horizontalHeaderItem(8)->text(), "Login");
  EXPECT_EQ(Cell(list, 0, 6), "pc-b");
  EXPECT_EQ(Cell(list, 0, 7), "Ben Olsen");
  EXPECT_EQ(Cell(list, 0, 8), "anna");
  EXPECT_EQ(Cell(list, 1, 8), "") << "this PC's store was sent by nobody's login";
}

TEST_F(HistoryWindowTest, FiltersFindAUnitByFacilityRoomOrSerial) {
  ThreeEvents();
  auto window = Open();
  auto* list = Find<QTableWidget>(*window, "TableHistoryEvents");
  // Lower-case "zz" has to find "ZZ-9": the filter ignores case and matches a part of the serial
  // number.
  Find<QLineEdit>(*window, "TxtHistorySerial")->setText("zz");
  ASSERT_EQ(list->rowCount(), 2) << "the store into ZZ-9 and the READ of it";
  EXPECT_EQ(Cell(list, 0, 3), "311");
  EXPECT_EQ(Cell(list, 1, 3), "311");
  // The filters combine with AND: the serial still matches two events, but the facility matches
  // none, so the list empties and there is no event left to load.
  Find<QLineEdit>(*window, "TxtHistoryFacility")->setText("nowhere");
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_FALSE(Find<QPushButton>(*window, "CmdHistoryLoad")->isEnabled());
  Find<QLineEdit>(*window, "TxtHistorySerial")->clear();
  Find<QLineEdit>(*window, "TxtHistoryFacility")->setText("stmary");
  EXPECT_EQ(list->rowCount(), 3);
}

TEST_F(HistoryWindowTest, LoadIntoGreenAreaAsksAndSetsTheGreenArea) {
  ThreeEvents();
  auto window = Open();
  Find<QTableWidget>(*window, "TableHistoryEvents")->selectRow(1);  // the store into 311
  const UnitConfiguration before = screen.green;
  // Drops the messages of the three commands, so the comparison below sees just the question asked
  // by the load.
  screen.events.clear();
  Find<QPushButton>(*window, "CmdHistoryLoad")->click();
  EXPECT_EQ(screen.Messages(), std::vector<std::string>{"ask:" + std::string(kLoadTitle) + "|" +
                                                        std::string(kLoadQuestion)});
  EXPECT_EQ(screen.green.RoomNr, "311");
  EXPECT_EQ(screen.green.SerialNr, "ZZ-9");
  // The year index is not taken from the event; loading must leave the screen's own value
  // standing.
  EXPECT_EQ(screen.green.YearIndex, before.YearIndex);
}

TEST_F(HistoryWindowTest, CompareShowsEveryDifferingFieldSideBySide) {
  ThreeEvents();
  auto window = Open();
  auto* list = Find<QTableWidget>(*window, "TableHistoryEvents");
  list->selectRow(2);  // the store into 204
  auto* with = Find<QComboBox>(*window, "ComboHistoryCompareWith");
  // Entry 0 of the box is the Green Area and the events follow newest first, so an event's entry
  // is its list row plus one: row 1, the store into 311, is entry 2.
  with->setCurrentIndex(2);  // the store into 311
  Find<QPushButton>(*window, "CmdHistoryCompare")->click();
  auto* differences = Find<QTableWidget>(*window, "TableHistoryDifferences");
  ASSERT_EQ(differences->rowCount(), 2);
  EXPECT_EQ(Cell(differences, 0, 0), "Room #");
  // The first value column is the event chosen in the list, the second the one chosen in the box.
  EXPECT_EQ(Cell(differences, 0, 1), "204");
  EXPECT_EQ(Cell(differences, 0, 2), "311");
  EXPECT_EQ(Cell(differences, 1, 0), "Serial #");
  // The compare dialogs are children of the window and their tables share one object name. Without
  // deleting the first dialog, the Find below could return its old table instead of the new one.
  qDeleteAll(window->findChildren<QDialog*>(QStringLiteral("DialogHistoryCompare")));

  // The last store against the Green Area as it stands: only what was edited since.
  list->selectRow(1);
  // The Green Area still equals the last store, so this edit from 6 to 2 must be the one
  // difference. It is made after the window opened, which shows that the comparison uses the
  // current values.
  screen.green.Source(CallSource::CodeBlue).Prio = "2";
  with->setCurrentIndex(0);
  Find<QPushButton>(*window, "CmdHistoryCompare")->click();
  differences = Find<QTableWidget>(*window, "TableHistoryDifferences");
  ASSERT_EQ(differences->rowCount(), 1);
  EXPECT_EQ(Cell(differences, 0, 0), "Code Blue: Priority");
  EXPECT_EQ(Cell(differences, 0, 1), "6");
  EXPECT_EQ(Cell(differences, 0, 2), "2");
}

TEST_F(HistoryWindowTest, ReportAndCsvGoWhereTheUserChose) {
  ThreeEvents();
  auto window = Open();
  auto* report = Find<QPushButton>(*window, "CmdHistoryReport");
  EXPECT_FALSE(report->isEnabled()) << "a READ has no report";
  Find<QTableWidget>(*window, "TableHistoryEvents")->selectRow(1);
  ASSERT_TRUE(report->isEnabled());

  chosenFile = QString::fromStdString((folder / "room311.pdf").string());
  screen.events.clear();
  report->click();
  EXPECT_TRUE(fs::exists(folder / "room311.pdf"));
  // A PDF file begins with these five characters, so this tells a real report from an empty or
  // foreign file.
  EXPECT_EQ(Bytes(folder / "room311.pdf").substr(0, 5), "%PDF-");
  ASSERT_EQ(screen.Messages().size(), 1u);
  EXPECT_NE(screen.Messages()[0].find("Report written"), std::string::npos);

  // The filters narrow the list, never the export.
  Find<QLineEdit>(*window, "TxtHistoryRoom")->setText("311");
  chosenFile = QString::fromStdString((folder / "all.csv").string());
  Find<QPushButton>(*window, "CmdHistoryExport")->click();
  const std::string csv = Bytes(folder / "all.csv");
  // Four line ends are the header and three events, although the room filter leaves just two
  // events in the list.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4) << csv;

  // Cancelling the file dialog writes nothing and says nothing.
  chosenFile.clear();
  screen.events.clear();
  Find<QPushButton>(*window, "CmdHistoryExport")->click();
  EXPECT_TRUE(screen.events.empty());
}

// What the history holds is shown as the characters it is, never as markup.
TEST_F(HistoryWindowTest, EveryLabelShowsItsTextLiterally) {
  // Both texts carry tags that a label in rich or automatic text format could interpret, one in
  // the facility and one in the version.
  RecordStore("<i>Ward</i>", "Version 24.2<b>XX</b>");
  auto window = Open();
  auto* about = Find<QLabel>(*window, "LabelHistoryEvent");
  EXPECT_EQ(about->textFormat(), Qt::PlainText);
  EXPECT_TRUE(about->text().contains(QStringLiteral("Unit version: Version 24.2<b>XX</b>.")))
      << about->text().toStdString();
  // Opens the compare dialog first, so that its labels, as descendants of the window, are among
  // those checked below.
  Find<QPushButton>(*window, "CmdHistoryCompare")->click();
  for (const QLabel* label : window->findChildren<QLabel*>())
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST_F(HistoryWindowTest, TheReportsSuggestedNameStaysInTheFolder) {
  RecordStore("../../../../../tmp/x", "Version 24.2");
  auto window = Open();
  auto* report = Find<QPushButton>(*window, "CmdHistoryReport");
  ASSERT_TRUE(report->isEnabled());
  // With chosenFile empty no report is written, but the callback has already kept the suggested
  // path for the checks that follow.
  report->click();  // cancelled: nothing chosen
  const QFileInfo suggested(suggestedFile);
  EXPECT_EQ(suggested.absolutePath(), QString::fromStdString(folder.string()))
      << suggestedFile.toStdString();
  // The pattern has no room for slashes or further dots, so a facility name such as "../../x"
  // cannot lead the suggestion out of the folder.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^report-[A-Za-z0-9_-]+\\.pdf$"))
                  .match(suggested.fileName())
                  .hasMatch())
      << suggested.fileName().toStdString();
}

// A history file whose events are an endless view: the window and the export
// come back, whether the file is found so on opening (it is moved aside) or
// changes under the open window (the view never runs; the list says why it
// is empty and the export writes nothing rather than a part).
TEST_F(HistoryWindowTest, AnEndlessViewFreezesNeitherTheListNorTheExport) {
  ThreeEvents();
  // Closes the store, so that the History() call inside Open opens the changed file afresh and
  // meets the view on opening.
  history.reset();
  ASSERT_EQ(Connection(DbFile()).Run(EndlessEventsView()), "");
  // Takes up what is written to stderr from here on; it has to be ended by GetCapturedStderr
  // below, which drops the text.
  testing::internal::CaptureStderr();
  QElapsedTimer timer;
  timer.start();
  auto window = Open();
  auto* list = Find<QTableWidget>(*window, "TableHistoryEvents");
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_NE(History().Problem().find("moved aside"), std::string::npos) << History().Problem();
  chosenFile = QString::fromStdString((folder / "all.csv").string());
  window->ExportCsv();  // its button is disabled on an empty list
  EXPECT_TRUE(fs::exists(folder / "all.csv")) << "a new, empty history exports its header";
  EXPECT_LT(timer.elapsed(), 30000);

  // The window was given History(), so it goes before the store is reset. The three events written
  // next land in the new file, which is why the list then shows exactly 3 rows.
  window.reset();
  history.reset();
  ThreeEvents();
  window = Open();
  list = Find<QTableWidget>(*window, "TableHistoryEvents");
  ASSERT_EQ(list->rowCount(), 3);
  auto* problem = Find<QLabel>(*window, "LabelHistoryProblem");
  EXPECT_TRUE(problem->isHidden());
  // This time the view is put in through a second connection while the window and its store stay
  // open, so the check made on opening cannot catch it.
  ASSERT_EQ(Connection(DbFile()).Run(EndlessEventsView()), "");
  timer.restart();
  window->Refresh();
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_FALSE(problem->isHidden());
  EXPECT_TRUE(problem->text().contains(QStringLiteral("cannot read")))
      << problem->text().toStdString();
  chosenFile = QString::fromStdString((folder / "part.csv").string());
  // Cleared after Refresh, so the single message counted below belongs to the export.
  screen.events.clear();
  window->ExportCsv();
  EXPECT_LT(timer.elapsed(), 30000);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(folder / "part.csv"));
  ASSERT_EQ(screen.Messages().size(), 1u);
  EXPECT_NE(screen.Messages()[0].find("The CSV file could NOT be written"), std::string::npos)
      << screen.Messages()[0];
}

// Who is working is asked from the history: the name kept goes with every
// event from then on, and the list shows it.
TEST_F(HistoryWindowTest, TechnicianAsksWhoIsWorkingAndTheNextEventCarriesTheName) {
  Store();
  auto window = Open();
  Find<QPushButton>(*window, "CmdHistoryTechnician")->click();
  auto* prompt = window->findChild<TechnicianPrompt*>();
  // The click has returned while the prompt is still visible, so the prompt does not block, and
  // the test can fill it in and press its button.
  ASSERT_NE(prompt, nullptr);
  EXPECT_TRUE(prompt->isVisible());
  EXPECT_FALSE(window->isHidden()) << "the history stays open beside it";
  auto* name = prompt->findChild<QLineEdit*>(QStringLiteral("TxtTechnicianName"));
  ASSERT_NE(name, nullptr);
  name->setText(QString::fromUtf8("Zo\u00eb Adeyemi"));
  prompt->findChild<QPushButton*>(QStringLiteral("CmdTechnicianOk"))->click();
  EXPECT_EQ(ReadTechnicianName(folder), "Zo\u00eb Adeyemi");

  // The name is read back from the folder before this command runs, so the READ is the first event
  // that can carry it; the earlier store keeps its empty name.
  Read();
  window->Refresh();
  const auto events = EventsOnDisk();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].technician, "Zo\u00eb Adeyemi");
  EXPECT_EQ(events[1].technician, "") << "an event kept before is not renamed";
  auto* list = Find<QTableWidget>(*window, "TableHistoryEvents");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Cell(list, 0, 7), QString::fromUtf8("Zo\u00eb Adeyemi"));
}

}  // namespace
}  // namespace dialset::test
