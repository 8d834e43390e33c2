// The plan's panel without a unit: a plan with problems cannot start, the
// table and the buttons speak their names, Enter on a room fills the Green
// Area, and the remembered plan is read as any file another program wrote.
#include "planwindow/plan_panel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <functional>

#include "history/history_recorder.h"
#include "history/history_store.h"
#include "model/defaults.h"
#include "model/parameter_list.h"
#include "palettes/palette_file.h"
#include "palettes/palette_record.h"
#include "plan/plan_ledger.h"
#include "planwindow/plan_panel_memory.h"
#include "support/plan_events.h"
#include "support/recording_screen.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

constexpr CalendarDate kToday{2026, 12, 14};

class PlanPanelTest : public ::testing::Test {
 protected:
  // The facility name is set in the template alone, so finding "StMary" in the Green Area proves
  // that the template was applied. The screen starts from the bare defaults, against which an
  // untouched Green Area can be recognised. WritePaletteFile returns a value only when it fails.
  void SetUp() override {
    UnitConfiguration templ = GreenAreaDefaults(kToday);
    templ.FacilityName = "StMary";
    ASSERT_FALSE(WritePaletteFile(Folder(), 3, FormatPaletteRecord(templ)).has_value());
    screen_.green = GreenAreaDefaults(kToday);
  }

  fs::path Folder() const { return dir_.path().toStdString(); }

  // Replaces an earlier ward.csv whole. Binary mode passes the CR LF line ends through as written,
  // and the temporary stream is closed at the end of the statement, so the panel reads a complete
  // file.
  void WritePlan(const std::string& csv) {
    std::ofstream(Folder() / "ward.csv", std::ios::binary) << csv;
  }

  std::unique_ptr<PlanPanel> MakePanel() {
    // The clock is fixed to kToday, the date RowRecords also passes, so the records a test builds
    // cannot differ from the panel's by the day the test runs.
    return std::make_unique<PlanPanel>(PlanPanelDeps{history_,
                                                     screen_,
                                                     recorder_,
                                                     Folder(),
                                                     [] { return kToday; },
                                                     {},
                                                     {},
                                                     [] { return std::string("Ada"); }});
  }

  // The records a unit holding row `row` of the open plan reads back.
  static std::vector<std::string> RowRecords(const PlanPanel& panel, int row,
                                             const std::optional<std::string>& serial = {}) {
    // A plan must be open and must hold this row: neither result is checked before it is
    // dereferenced, and CurrentPlan is null while no plan is open.
    const Plan& plan = *panel.CurrentPlan();
    // The namespace has to be named, because inside the class the static member hides the free
    // function of the same name.
    return test::RowRecords(plan, *FindRow(plan, row), kToday, serial);
  }

  // The order of these members matters. The store and the recorder are built from the folder's
  // path, and the recorder from the store. Members are destroyed in reverse, so the folder is
  // removed only after both are gone.
  QTemporaryDir dir_;
  HistoryStore history_{dir_.path().toStdString()};
  std::shared_ptr<HistoryRecorder> recorder_ =
      std::make_shared<HistoryRecorder>(history_, dir_.path().toStdString());
  RecordingScreen screen_;
};

TEST_F(PlanPanelTest, APlanWithProblemsListsEachWithItsRowAndColumnAndCannotStart) {
  WritePlan(
      "RoomNr,SerialNr,Nonsense\r\n"
      "201,SN-1,\r\n"
      "201,SN-2,\r\n");
  auto panel = MakePanel();
  EXPECT_FALSE(panel->OpenPlan(Folder() / "ward.csv", "palette_3"));
  auto* problems = panel->findChild<QTableWidget*>("TablePlanProblems");
  ASSERT_NE(problems, nullptr);
  // The plan is kept although OpenPlan returned false; its problems are what the table lists, one
  // line for each.
  ASSERT_EQ(static_cast<size_t>(problems->rowCount()), panel->CurrentPlan()->problems.size());
  ASSERT_GE(problems->rowCount(), 2) << "the unknown column and the room given twice";
  // The problems are searched for by content, so the test depends neither on their order nor on
  // there being exactly two.
  bool unknownColumn = false, twice = false;
  for (int r = 0; r < problems->rowCount(); ++r) {
    const QString row = problems->item(r, 0)->text();
    const QString column = problems->item(r, 1)->text();
    unknownColumn |= column.contains(QStringLiteral("Nonsense"));
    // A room given twice is reported where it comes the second time: the header is row 1, the
    // first 201 is row 2 and the second is row 3.
    twice |= row == QStringLiteral("3") && column.contains(QStringLiteral("RoomNr"));
    EXPECT_FALSE(problems->item(r, 2)->text().isEmpty()) << "what is wrong";
  }
  EXPECT_TRUE(unknownColumn);
  EXPECT_TRUE(twice);
  // isHidden asks for the table's own flag. This test never shows the panel, so isVisible would be
  // false whether or not the table was hidden.
  EXPECT_FALSE(problems->isHidden());
  EXPECT_TRUE(panel->findChild<QLabel*>("LabelPlanProblems")->text().contains("cannot start"));
  // Nothing can be chosen or stored, and no state is kept for it.
  EXPECT_FALSE(panel->ChooseRow(2));
  EXPECT_FALSE(panel->findChild<QPushButton*>("CmdPlanChoose")->isEnabled());
  EXPECT_FALSE(panel->findChild<QPushButton*>("CmdPlanReport")->isEnabled());
  EXPECT_TRUE(panel->Rows().empty());
  EXPECT_EQ(screen_.green.RoomNr, GreenAreaDefaults(kToday).RoomNr);

  // Mended, "Check again" lets it start.
  WritePlan("RoomNr,SerialNr\r\n201,SN-1\r\n202,SN-2\r\n");
  // The button reads the same path again with the same template; OpenPlan is not called a second
  // time. The table found earlier is still used below, so the panel must keep that widget and not
  // build a new one.
  panel->findChild<QPushButton*>("CmdPlanCheckAgain")->click();
  EXPECT_TRUE(problems->isHidden());
  EXPECT_EQ(panel->Rows().size(), 2u);
}

TEST_F(PlanPanelTest, TheTableAndTheButtonsSpeakTheirNamesAndEnterFillsTheGreenArea) {
  WritePlan("RoomNr,SerialNr\r\n201,SN-1\r\n202,SN-2\r\n");
  auto panel = MakePanel();
  ASSERT_TRUE(panel->OpenPlan(Folder() / "ward.csv", "palette_3"));
  panel->show();
  // The table of problems is in the list although this plan has none: a widget needs its name
  // while it is hidden too. A name made of blanks counts as no name.
  for (const char* name :
       {"TablePlanRooms", "TablePlanProblems", "CmdPlanOpen", "CmdPlanCheckAgain", "CmdPlanChoose",
        "CmdPlanSkip", "CmdPlanReport", "CmdPlanCsv", "CmdPlanTechnician"}) {
    QObject* object = panel->findChild<QObject*>(name);
    ASSERT_NE(object, nullptr) << name;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    ASSERT_NE(face, nullptr) << name;
    EXPECT_FALSE(face->text(QAccessible::Name).trimmed().isEmpty()) << name;
  }
  EXPECT_FALSE(panel->findChild<QPushButton*>("CmdPlanChoose")->toolTip().isEmpty());

  // The first waiting room is preselected; Enter on it fills the Green Area.
  auto* table = panel->findChild<QTableWidget*>("TablePlanRooms");
  EXPECT_EQ(panel->SelectedRow(), 2);
  table->setFocus();
  table->setCurrentCell(1, 0);
  EXPECT_EQ(panel->SelectedRow(), 3);
  QTest::keyClick(table, Qt::Key_Return);
  EXPECT_EQ(screen_.green.RoomNr, "202");
  EXPECT_EQ(screen_.green.SerialNr, "SN-2");
  EXPECT_EQ(screen_.green.FacilityName, "StMary") << "the template's";
  EXPECT_EQ(panel->ChosenRow(), 3);
  EXPECT_TRUE(table->item(1, 3)->text().contains("in the Green Area"));

  // Skipping the chosen room chooses the next waiting one.
  panel->SkipRow(3);
  // SkipRow takes the plan's row number while Rows() is indexed from 0, so row 3 is entry 1. No
  // row follows it, so the search for a waiting room has to come back to row 2, and choosing that
  // row fills the Green Area at once.
  EXPECT_EQ(panel->Rows()[1].state, RowState::Skipped);
  EXPECT_EQ(panel->ChosenRow(), 2);
  EXPECT_EQ(screen_.green.RoomNr, "201");
}

TEST_F(PlanPanelTest, AVerifiedRoomIsStoredAgainOnlyAfterAYes) {
  WritePlan("RoomNr\r\n201\r\n");
  auto panel = MakePanel();
  ASSERT_TRUE(panel->OpenPlan(Folder() / "ward.csv", "palette_3"));
  // This ledger works on the same store and the same plan as the panel, so what it marks is the
  // panel's own run.
  PlanLedger ledger(history_, *panel->CurrentPlan());
  ASSERT_TRUE(ledger.Open());
  // The plan has no SerialNr column, so the serial number in the records has to come from the
  // unit.
  const auto records = RowRecords(*panel, 2, "UNIT-1");
  ASSERT_TRUE(ledger.MarkVerified(2, records, records, ""));
  // Cleared so that any filling shows: after a No the room must still be blank, after a Yes it
  // must be 201.
  screen_.green.RoomNr = "";
  screen_.answers = {false};
  // The row was verified behind the panel's back and Refresh is not called, so ChooseRow has to
  // find the new state by itself before it decides to ask.
  EXPECT_FALSE(panel->ChooseRow(2));
  EXPECT_EQ(screen_.green.RoomNr, "") << "No leaves the Green Area";
  EXPECT_EQ(panel->Rows()[0].state, RowState::Verified);
  ASSERT_EQ(screen_.Messages().size(), 1u);
  EXPECT_NE(screen_.Messages()[0].find("Store it again?"), std::string::npos);
  screen_.answers = {true};
  EXPECT_TRUE(panel->ChooseRow(2));
  EXPECT_EQ(screen_.green.RoomNr, "201");
  // A Yes puts the row back to waiting, so it needs a new STORE to count as verified again.
  EXPECT_EQ(panel->Rows()[0].state, RowState::Waiting);
}

// A device command as the panel hears it: started, the records a READ
// received, ended; then what the panel does once the command is over.
void HearCommand(PlanPanel& panel, DeviceCommandKind command, DeviceOutcome outcome,
                 const std::vector<std::string>& received = {}) {
  namespace e = command_event;
  panel.Follower().OnCommandEvent(e::Started{command, {}});
  // Without records no RecordsReceived event is sent at all, which is not the same as an event
  // with an empty list.
  if (!received.empty()) panel.Follower().OnCommandEvent(e::RecordsReceived{received});
  panel.Follower().OnCommandEvent(e::Ended{command, outcome, {}, {}});
  // Runs what the panel has posted to the event loop, so that the caller's checks see the finished
  // reaction.
  QCoreApplication::processEvents();
}

// The records of a unit holding this room and serial number.
std::vector<std::string> UnitRecords(const std::string& room, const std::string& serial) {
  UnitConfiguration unit = GreenAreaDefaults({2010, 1, 1});
  unit.RoomNr = room;
  unit.SerialNr = serial;
  ParameterList list;
  PackParameterList(unit, list);
  std::vector<std::string> records;
  // The parameter list counts from 1 and includes kRecordCount, while the vector counts from 0:
  // record 1 becomes records[0].
  for (int n = 1; n <= kRecordCount; ++n) records.push_back(list[n]);
  return records;
}

// A row without a serial number keeps the unit's: never the template's (it
// would go into every unit), and only from a READ of a unit after the row
// was chosen that may keep it.
TEST_F(PlanPanelTest, ARowWithoutASerialNumberKeepsTheSerialNumberOfTheUnitReadForIt) {
  UnitConfiguration templ = GreenAreaDefaults(kToday);
  templ.SerialNr = "TPL-9";
  // Replaces the template from SetUp. This must come before OpenPlan, or the plan would be opened
  // with a template without a serial number and the check below would prove nothing.
  ASSERT_FALSE(WritePaletteFile(Folder(), 3, FormatPaletteRecord(templ)).has_value());
  WritePlan("RoomNr,SerialNr\r\n201,\r\n202,SN-2\r\n203,SN-3\r\n");
  auto panel = MakePanel();
  ASSERT_TRUE(panel->OpenPlan(Folder() / "ward.csv", "palette_3"));
  ASSERT_TRUE(panel->ChooseRow(2));
  EXPECT_EQ(screen_.green.RoomNr, "201");
  EXPECT_EQ(screen_.green.SerialNr, "") << "never the template's";
  auto* now = panel->findChild<QLabel*>("LabelPlanNow");
  ASSERT_NE(now, nullptr);
  EXPECT_TRUE(now->text().contains("READ from Device")) << now->text().toStdString();

  // A STORE before any READ would take the unit's serial number away: it is
  // not the room's, and the row stays waiting and chosen.
  HearCommand(*panel, DeviceCommandKind::Store, DeviceOutcome::Done);
  EXPECT_EQ(panel->Rows()[0].state, RowState::Waiting);
  EXPECT_EQ(panel->ChosenRow(), 2);
  EXPECT_TRUE(now->text().contains("not counted")) << now->text().toStdString();

  // Row 4 is made verified so that a unit answering as room 203 with SN-3 looks like the one
  // stored just before, not yet unplugged.
  PlanLedger ledger(history_, *panel->CurrentPlan());
  ASSERT_TRUE(ledger.Open());
  const auto records = RowRecords(*panel, 4);
  ASSERT_TRUE(ledger.MarkVerified(4, records, records, ""));
  struct Refused {
    const char* what;
    DeviceOutcome outcome;
    std::vector<std::string> records;
    const char* told;  // in what the panel says, when it says anything
  };
  // Each READ is refused for a reason of its own. SN-2 belongs to row 3 of the plan, and \x07 is a
  // control character. The failed READ carries a full set of records, so only its outcome speaks
  // against it; the short one ends as Done but has one record fewer than kRecordCount.
  const Refused refused[] = {
      {"the unit just stored, still on the line", DeviceOutcome::Done, UnitRecords("203", "SN-3"),
       "verified already"},
      {"a serial number another room gives", DeviceOutcome::Done, UnitRecords("", "SN-2"),
       "room 202 (row 3)'s"},
      {"a serial number the gate refuses", DeviceOutcome::Done, UnitRecords("", "UN\x07IT"),
       "cannot be kept"},
      {"a READ that failed", DeviceOutcome::LinkFailure, UnitRecords("", "UNIT-77"), nullptr},
      {"a READ that received too few records", DeviceOutcome::Done,
       [] {
         std::vector<std::string> records = UnitRecords("", "UNIT-77");
         records.pop_back();
         return records;
       }(),
       nullptr},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    // Cleared so that a text left by the case before cannot satisfy this one. The row stays chosen
    // and without a serial number throughout, so every case starts from the same state.
    now->clear();
    HearCommand(*panel, DeviceCommandKind::Read, r.outcome, r.records);
    EXPECT_EQ(screen_.green.SerialNr, "");
    EXPECT_EQ(panel->ChosenRow(), 2);
    if (r.told) {
      EXPECT_TRUE(now->text().contains(r.told)) << now->text().toStdString();
    }
  }

  // The unit's own serial number, read after the row was chosen, is kept.
  HearCommand(*panel, DeviceCommandKind::Read, DeviceOutcome::Done, UnitRecords("999", "UNIT-77"));
  EXPECT_EQ(screen_.green.SerialNr, "UNIT-77");
  EXPECT_EQ(screen_.green.RoomNr, "201") << "the room stays the row's";
  EXPECT_EQ(panel->ChosenRow(), 2);
  EXPECT_TRUE(now->text().contains("UNIT-77")) << now->text().toStdString();

  // A row with a serial number of its own takes no unit's.
  ASSERT_TRUE(panel->ChooseRow(3));
  HearCommand(*panel, DeviceCommandKind::Read, DeviceOutcome::Done, UnitRecords("", "UNIT-78"));
  EXPECT_EQ(screen_.green.SerialNr, "SN-2");
}

// The same room and serial number with other settings are not the plan's
// room: a Green Area filled from a row, then edited or pasted over.
TEST_F(PlanPanelTest, AStoreOfAnEditedGreenAreaIsNotCountedForTheRow) {
  WritePlan("RoomNr,SerialNr,CallButt.PhNr1\r\n201,SN-1,0123\r\n202,SN-2,\r\n");
  auto panel = MakePanel();
  ASSERT_TRUE(panel->OpenPlan(Folder() / "ward.csv", "palette_3"));
  auto* now = panel->findChild<QLabel*>("LabelPlanNow");
  ASSERT_NE(now, nullptr);
  struct Case {
    const char* what;
    std::function<void(UnitConfiguration&)> edit;
    bool counted;
  };
  // The case that counts must stay last. Once row 2 is verified, choosing it again asks a question
  // first, and a later case expecting a waiting row would fail.
  const Case cases[] = {
      {"a phone number changed",
       [](UnitConfiguration& g) { g.Source(CallSource::CallButt).PhNr1 = "0124"; }, false},
      {"the facility pasted over", [](UnitConfiguration& g) { g.FacilityName = "StJohn"; }, false},
      {"a delay changed", [](UnitConfiguration& g) { g.Source(CallSource::CallButt).Delay = "9"; },
       false},
      {"as the row filled it", [](UnitConfiguration&) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Choosing the row fills the Green Area afresh and so undoes the edit of the case before. The
    // edit has to come after it, or it would be overwritten.
    ASSERT_TRUE(panel->ChooseRow(2) || panel->Rows()[0].state == RowState::Verified);
    c.edit(screen_.green);
    ParameterList list;
    PackParameterList(screen_.green, list);
    std::vector<std::string> records;
    for (int n = 1; n <= kRecordCount; ++n) records.push_back(list[n]);
    namespace e = command_event;
    // The whole STORE is played here because HearCommand sends neither PortOpened nor RecordsSent.
    // The unit returns exactly the records sent, so the STORE itself succeeds and only the
    // difference from the row can keep it from counting: 0124 was sent where the row gives 0123.
    panel->Follower().OnCommandEvent(e::Started{DeviceCommandKind::Store, {}});
    panel->Follower().OnCommandEvent(e::PortOpened{1});
    panel->Follower().OnCommandEvent(e::RecordsSent{records, kRecordCount});
    panel->Follower().OnCommandEvent(e::RecordsReceived{records});
    panel->Follower().OnCommandEvent(
        e::Ended{DeviceCommandKind::Store, DeviceOutcome::Done, {}, {}});
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->Rows()[0].state == RowState::Verified, c.counted);
    if (!c.counted) {
      EXPECT_TRUE(now->text().contains("not counted")) << now->text().toStdString();
      EXPECT_EQ(panel->Rows()[0].state, RowState::Waiting) << "nor failed: it was not the room";
    }
  }
}

// Why a room failed is the unit's single-byte text, as its messages are.
TEST_F(PlanPanelTest, WhyARoomFailedIsShownAsTheCharactersItIs) {
  WritePlan("RoomNr,SerialNr\r\n201,SN-1\r\n");
  auto panel = MakePanel();
  ASSERT_TRUE(panel->OpenPlan(Folder() / "ward.csv", "palette_3"));
  {
    // The ledger lives in a block of its own, so it is closed before the panel is told to read the
    // state again.
    PlanLedger ledger(history_, *panel->CurrentPlan());
    ASSERT_TRUE(ledger.Open());
    // In Latin-1 the bytes \xe9 and \xb0 are U+00E9 and U+00B0, one character each. They are not
    // valid UTF-8, so decoding them as such would lose both.
    ASSERT_TRUE(ledger.MarkFailed(2, "refus\xe9 \xb0", ""));
  }
  panel->Refresh();
  auto* rooms = panel->findChild<QTableWidget*>("TablePlanRooms");
  ASSERT_NE(rooms, nullptr);
  EXPECT_EQ(rooms->item(0, 3)->text(), QStringLiteral("failed (refus\u00e9 \u00b0)"));
}

TEST_F(PlanPanelTest, StartAgainAfterAYesMakesANewRunWithEveryRoomWaiting) {
  WritePlan("RoomNr,SerialNr\r\n201,SN-1\r\n202,SN-2\r\n");
  auto panel = MakePanel();
  ASSERT_TRUE(panel->OpenPlan(Folder() / "ward.csv", "palette_3"));
  {
    // One row is verified and the other skipped, so that a new run which resets only one kind of
    // state is noticed.
    PlanLedger ledger(history_, *panel->CurrentPlan());
    ASSERT_TRUE(ledger.Open());
    const auto records = RowRecords(*panel, 2);
    ASSERT_TRUE(ledger.MarkVerified(2, records, records, ""));
    ASSERT_TRUE(ledger.Skip(3));
  }
  panel->Refresh();
  auto* again = panel->findChild<QPushButton*>("CmdPlanStartAgain");
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(again->isEnabled());

  screen_.answers = {false};
  again->click();
  EXPECT_EQ(panel->Rows()[0].state, RowState::Verified) << "No changes nothing";

  screen_.answers = {true};
  again->click();
  ASSERT_EQ(panel->Rows().size(), 2u);
  for (const RowStatus& row : panel->Rows()) EXPECT_EQ(row.state, RowState::Waiting);
  EXPECT_EQ(panel->ChosenRow(), 2) << "the first room is chosen";
  // The new run is counted on from the first one, which is not overwritten.
  EXPECT_TRUE(panel->findChild<QLabel*>("LabelPlanName")->text().contains("Run 2"));
  // The first run is kept as it was.
  PlanLedger first(history_, *panel->CurrentPlan());
  // Opens run 1 by its number; the panel has moved on to run 2.
  ASSERT_TRUE(first.Open(1));
  EXPECT_EQ(first.Row(2)->state, RowState::Verified);
  EXPECT_EQ(first.Row(3)->state, RowState::Skipped);
}

TEST_F(PlanPanelTest, TheRememberedPlanIsReadOnlyFromAPlainFileOfTwoLines) {
  // The path is only stored and handed back, so the plan file need not exist. The blank in its
  // name must survive.
  ASSERT_FALSE(RememberPlan(Folder(), {"/wards/ward 7.csv", "palette_3"}).has_value());
  const auto recalled = RecallPlan(Folder());
  ASSERT_TRUE(recalled.has_value());
  EXPECT_EQ(recalled->planFile, fs::path("/wards/ward 7.csv"));
  EXPECT_EQ(recalled->templateName, "palette_3");

  const fs::path file = Folder() / kLastPlanFileName;
  struct Case {
    const char* what;
    std::function<void()> place;
  };
  // Apart from the flaw it is named for, each entry is kept as close to a good file as it can be.
  // The huge one has two proper lines, but the first is 1 << 20 = 1,048,576 characters long.
  const Case refused[] = {
      {"a link to a plan file",
       [&] {
         // The target holds two good lines, so only the link itself can be the reason for the
         // refusal.
         std::ofstream(Folder() / "elsewhere", std::ios::binary) << "/a.csv\npalette_1\n";
         fs::create_symlink(Folder() / "elsewhere", file);
       }},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
      {"one line only", [&] { std::ofstream(file, std::ios::binary) << "/a.csv\n"; }},
      {"three lines", [&] { std::ofstream(file, std::ios::binary) << "/a.csv\np\nx\n"; }},
      {"a control character",
       [&] { std::ofstream(file, std::ios::binary) << "/a\x1b[2J.csv\npalette_1\n"; }},
      {"not UTF-8", [&] { std::ofstream(file, std::ios::binary) << "/a\xff.csv\npalette_1\n"; }},
      {"an empty template", [&] { std::ofstream(file, std::ios::binary) << "/a.csv\n\n"; }},
      {"a huge file",
       [&] { std::ofstream(file, std::ios::binary) << std::string(1 << 20, 'a') << "\np\n"; }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    // The file of the case before must go first: writing through the link would change its target,
    // opening the FIFO to write would wait for a reader, and mkfifo fails where something already
    // stands.
    fs::remove(file);
    c.place();
    EXPECT_FALSE(RecallPlan(Folder()).has_value());
    // The panel opens with no plan rather than stall or show the text.
    auto panel = MakePanel();
    panel->OpenLastPlan();
    EXPECT_EQ(panel->CurrentPlan(), nullptr);
  }
  fs::remove(file);
  // Here a value means failure. The line break ends the first line of the file, so this plan would
  // come back as three lines: "/a", ".csv" and "palette_1".
  EXPECT_TRUE(RememberPlan(Folder(), {"/a\n.csv", "palette_1"}).has_value())
      << "a name with a line break cannot be kept";
}

}  // namespace
}  // namespace dialset::test
