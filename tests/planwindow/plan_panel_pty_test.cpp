// The ward plan in the real window, as a technician meets it: a plan of three
// rooms chosen row by row, STORE pressed against dialsim over a pty, the
// panel's states following; a restart shows them again, and the ward report
// names every room.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <fstream>
#include <memory>

#include "app/command_wiring.h"
#include "device_state_file.h"
#include "history/history_store.h"
#include "integration/pty_support.h"
#include "link/port_file.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "model/defaults.h"
#include "model/parameter_list.h"
#include "model/technician.h"
#include "palettes/palette_file.h"
#include "palettes/palette_record.h"
#include "plan/plan_file.h"
#include "planwindow/plan_panel.h"
#include "support/dialsim_process.h"
#include "window/main_window.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

constexpr CalendarDate kToday{2026, 12, 14};

// One run of the program in the shared working folder: the window with its
// history and the plan's panel as the program wires them; every question is
// answered Yes.
struct ProgramRun {
  explicit ProgramRun(const fs::path& folder)
      : link(folder),
        history(folder),
        window({host, link, state, folder, [] { return kToday; }, [] {},
                [this](const MessageText& m) {
                  shown.push_back(m.title + "|" + m.prompt);
                  return true;
                }}) {
    WireCommands(window, link, host, state, folder, &history);
    window.show();
  }

  PlanPanel& OpenPanel() {
    window.findChild<QPushButton*>("CmdPlan")->click();
    auto* panel = window.findChild<PlanPanel*>();
    EXPECT_NE(panel, nullptr) << "Plan… opens the panel";
    EXPECT_TRUE(panel && panel->isVisible());
    return *panel;
  }

  QtHost host;
  QtSerialLink link;
  HistoryStore history;
  DeviceState state;
  std::vector<std::string> shown;
  MainWindow window;
};

// The rooms' rows of the panel's table: "row|room|serial|state".
std::vector<std::string> TableRows(PlanPanel& panel) {
  auto* table = panel.findChild<QTableWidget*>("TablePlanRooms");
  std::vector<std::string> rows;
  for (int r = 0; table && r < table->rowCount(); ++r) {
    std::string line;
    for (int c = 0; c < table->columnCount(); ++c)
      line += (c ? "|" : "") + table->item(r, c)->text().toStdString();
    rows.push_back(line);
  }
  return rows;
}

void SelectRow(PlanPanel& panel, int number) {
  auto* table = panel.findChild<QTableWidget*>("TablePlanRooms");
  for (int r = 0; r < table->rowCount(); ++r)
    if (table->item(r, 0)->text().toInt() == number) table->selectRow(r);
}

// Lets the panel's work after a command's end (queued) run.
void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class PlanPanelPtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PseudoTerminalsWork()) GTEST_SKIP() << "this system offers no pseudo-terminals";
    folder_ = FreshTestFolder("dialset_plan_panel");
    ASSERT_TRUE(WritePortFile(folder_, 1));
    ASSERT_FALSE(KeepTechnicianName(folder_, "Ada O'Neil").has_value());
    // The template: palette 3 with the ward's numbers.
    UnitConfiguration templ = GreenAreaDefaults(kToday);
    templ.FacilityName = "StMary";
    templ.Source(CallSource::CallButt).PhNr1 = "0123456789";
    templ.Source(CallSource::CodeBlue).PhNr1 = "5550100";
    ASSERT_FALSE(WritePaletteFile(folder_, 3, FormatPaletteRecord(templ)).has_value());
    // Three rooms; the last has a phone number of its own.
    std::ofstream(folder_ / "ward.csv", std::ios::binary) << "RoomNr,SerialNr,CallButt.PhNr1\r\n"
                                                             "201,SN-201,\r\n"
                                                             "202,SN-202,\r\n"
                                                             "203,SN-203,0987654321\r\n";
    dialsim_ = std::make_unique<DialsimProcess>(DIALSIM_PATH, folder_);
    std::string error;
    ASSERT_TRUE(dialsim_->Start({"--gap", "150"}, error)) << error;
  }

  void TearDown() override {
    if (dialsim_) dialsim_->Stop();
    fs::remove_all(folder_);
  }

  // What the unit holds now, and what a row's configuration packs into.
  std::vector<std::string> UnitHolds() {
    const auto held = sim::LoadDeviceRecords(dialsim_->StatePath());
    EXPECT_TRUE(held.has_value());
    return held ? std::vector<std::string>(held->begin(), held->end()) : std::vector<std::string>{};
  }
  std::vector<std::string> Expected(const Plan& plan, int row) {
    UnitConfiguration config = RowConfiguration(plan, *FindRow(plan, row), kToday);
    ParameterList list;
    PackParameterList(config, list);
    std::vector<std::string> records;
    for (int n = 1; n <= kRecordCount; ++n) records.push_back(list[n]);
    return records;
  }

  fs::path folder_;
  std::unique_ptr<DialsimProcess> dialsim_;
};

TEST_F(PlanPanelPtyTest, ThreeRoomsChosenRowByRowFollowTheirStoresAndARestartShowsThemAgain) {
  auto run = std::make_unique<ProgramRun>(folder_);
  PlanPanel& panel = run->OpenPanel();
  ASSERT_TRUE(panel.OpenPlan(folder_ / "ward.csv", "palette_3"));
  ASSERT_NE(panel.CurrentPlan(), nullptr);
  const Plan plan = *panel.CurrentPlan();
  EXPECT_EQ(TableRows(panel),
            (std::vector<std::string>{"2|201|SN-201|waiting", "3|202|SN-202|waiting",
                                      "4|203|SN-203|waiting"}));
  auto* room = run->window.findChild<QLineEdit*>("TxtNewRoomNr");
  auto* store = run->window.findChild<QPushButton*>("CmdStoreNextValues");

  // The first row, chosen by hand, fills the Green Area; its date stays today's.
  SelectRow(panel, 2);
  panel.findChild<QPushButton*>("CmdPlanChoose")->click();
  EXPECT_EQ(room->text(), QStringLiteral("201"));
  EXPECT_EQ(run->window.ReadArea(Area::Green), RowConfiguration(plan, *FindRow(plan, 2), kToday));
  EXPECT_EQ(panel.ChosenRow(), 2);

  // STORE as always: the question and Verify's verdict, then the next row.
  store->click();
  Settle();
  EXPECT_EQ(run->shown,
            (std::vector<std::string>{
                "Store into Device|  STORE in DEVICE !  Device Soft Version Is Correct !  ",
                "Verify|  VERIFY SUCEEDED !  "}));
  EXPECT_EQ(UnitHolds(), Expected(plan, 2)) << "the unit holds room 201's values";
  EXPECT_EQ(panel.ChosenRow(), 3) << "the next waiting row is chosen";
  EXPECT_EQ(room->text(), QStringLiteral("202"));

  store->click();
  Settle();
  EXPECT_EQ(UnitHolds(), Expected(plan, 3));
  EXPECT_EQ(panel.ChosenRow(), 4);
  EXPECT_EQ(run->window.ReadArea(Area::Green).Source(CallSource::CallButt).PhNr1, "0987654321")
      << "the row's own value over the template's";

  // The unit is gone: the third store fails and the row stays failed, chosen.
  ASSERT_TRUE(dialsim_->Stop());
  store->click();
  Settle();
  auto rows = panel.Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].state, RowState::Failed);
  EXPECT_FALSE(rows[2].reason.empty());
  EXPECT_EQ(panel.ChosenRow(), 4) << "a failed row stays chosen to be stored again";
  EXPECT_NE(TableRows(panel)[2].find("failed ("), std::string::npos) << TableRows(panel)[2];

  // Back again: the same row verifies.
  std::string error;
  ASSERT_TRUE(dialsim_->Start({"--gap", "150"}, error)) << error;
  store->click();
  Settle();
  EXPECT_EQ(UnitHolds(), Expected(plan, 4));
  rows = panel.Rows();
  for (const RowStatus& row : rows) EXPECT_EQ(row.state, RowState::Verified) << row.number;
  EXPECT_EQ(panel.ChosenRow(), std::nullopt) << "nothing is left to store";

  // The history holds one verified STORE a room, tagged with the plan's row.
  std::map<int, int> verifiedStores;
  for (const StoredEvent& e : run->history.Events())
    if (e.event.outcome == EventOutcome::Verified) {
      EXPECT_EQ(e.event.planUuid, plan.uuid);
      ++verifiedStores[e.event.planRow];
    }
  EXPECT_EQ(verifiedStores, (std::map<int, int>{{2, 1}, {3, 1}, {4, 1}}));
  const std::vector<std::string> before = TableRows(panel);
  run.reset();

  // A new window on the same folder shows the plan and its states again.
  ProgramRun again(folder_);
  PlanPanel& reopened = again.OpenPanel();
  ASSERT_NE(reopened.CurrentPlan(), nullptr) << "the last plan is remembered";
  EXPECT_EQ(reopened.CurrentPlan()->uuid, plan.uuid);
  EXPECT_EQ(TableRows(reopened), before);
  for (const std::string& row : TableRows(reopened))
    EXPECT_NE(row.find("|verified ("), std::string::npos) << row;
  EXPECT_EQ(again.window.findChild<QLineEdit*>("TxtNewRoomNr")->text(), QString())
      << "opening the panel changes nothing in the Green Area";

  // The ward report of the same history names every room and verdict.
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) return;
  auto recorder = std::make_shared<HistoryRecorder>(again.history, folder_);
  const fs::path pdf = folder_ / "ward.pdf";
  PlanPanel writer({again.history,
                    again.window,
                    recorder,
                    folder_,
                    [] { return kToday; },
                    {},
                    [&pdf](const QString&, const QString&, const QString&) {
                      return QString::fromStdString(pdf.string());
                    },
                    [] { return std::string("Ada O'Neil"); }});
  ASSERT_TRUE(writer.OpenPlan(folder_ / "ward.csv", "palette_3"));
  writer.WriteWardReport();
  EXPECT_EQ(again.shown.back(), "Ward plan|The ward report is written.");
  QProcess text;
  text.start(QStringLiteral("pdftotext"),
             {QStringLiteral("-layout"), QStringLiteral("-l"), QStringLiteral("1"),
              QString::fromStdString(pdf.string()), QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(60000));
  const std::string summary = text.readAllStandardOutput().toStdString();
  for (const char* expected : {"201", "SN-201", "202", "SN-202", "203", "SN-203", "3 of 3",
                               "verified", "Technician: Ada O'Neil"})
    EXPECT_NE(summary.find(expected), std::string::npos) << expected << "\n" << summary;
}

// A Green Area edited after the row filled it is not that room: its STORE
// is not counted, and the row stays waiting.
TEST_F(PlanPanelPtyTest, AStoreOfAnEditedRoomNumberIsNotCountedForTheRow) {
  ProgramRun run(folder_);
  PlanPanel& panel = run.OpenPanel();
  ASSERT_TRUE(panel.OpenPlan(folder_ / "ward.csv", "palette_3"));
  ASSERT_TRUE(panel.ChooseRow(3));
  auto* room = run.window.findChild<QLineEdit*>("TxtNewRoomNr");
  room->selectAll();
  QTest::keyClicks(room, "999");
  run.window.findChild<QPushButton*>("CmdStoreNextValues")->click();
  Settle();
  ASSERT_FALSE(run.shown.empty());
  EXPECT_EQ(run.shown.back(), "Verify|  VERIFY SUCEEDED !  ") << "the STORE itself went through";
  EXPECT_EQ(panel.Rows()[1].state, RowState::Waiting);
  EXPECT_EQ(panel.ChosenRow(), std::nullopt);
  for (const StoredEvent& e : run.history.Events()) EXPECT_EQ(e.event.planRow, 0);
  EXPECT_TRUE(panel.findChild<QLabel*>("LabelPlanNow")->text().contains("not counted"));
}

// A room without a serial number in the plan keeps the unit's own: READ
// from Device gives it to the Green Area, and the unit keeps it through the
// STORE, the row verified with it.
TEST_F(PlanPanelPtyTest, ARoomWithoutASerialNumberKeepsTheUnitsOwnThroughReadAndStore) {
  std::ofstream(folder_ / "keep.csv", std::ios::binary) << "RoomNr,SerialNr\r\n204,\r\n";
  // The unit on the line comes with a serial number of its own.
  const std::string unitSerial = "UNIT-5";
  UnitConfiguration fresh = GreenAreaDefaults({2010, 1, 1});
  fresh.SerialNr = unitSerial;
  ParameterList held;
  PackParameterList(fresh, held);
  sim::DeviceRecords records;
  for (int n = 1; n <= kRecordCount; ++n) records[n - 1] = held[n];
  ASSERT_TRUE(dialsim_->Stop());
  ASSERT_TRUE(sim::SaveDeviceRecords(dialsim_->StatePath(), records));
  std::string error;
  ASSERT_TRUE(dialsim_->Start({"--gap", "150"}, error)) << error;

  ProgramRun run(folder_);
  PlanPanel& panel = run.OpenPanel();
  ASSERT_TRUE(panel.OpenPlan(folder_ / "keep.csv", "palette_3"));
  ASSERT_TRUE(panel.ChooseRow(2));
  auto* serial = run.window.findChild<QLineEdit*>("TxtNewSerialNr");
  EXPECT_EQ(serial->text(), QString());
  run.window.findChild<QPushButton*>("CmdReadDevice")->click();
  Settle();
  EXPECT_EQ(serial->text().toStdString(), unitSerial);
  run.window.findChild<QPushButton*>("CmdStoreNextValues")->click();
  Settle();
  ASSERT_FALSE(run.shown.empty());
  EXPECT_EQ(run.shown.back(), "Verify|  VERIFY SUCEEDED !  ");

  ParameterList stored;
  const std::vector<std::string> after = UnitHolds();
  ASSERT_EQ(after.size(), static_cast<size_t>(kRecordCount));
  for (int n = 1; n <= kRecordCount; ++n) stored[n] = after[n - 1];
  const UnitConfiguration unit = UnpackToYellowArea(stored);
  EXPECT_EQ(WithoutPadding(unit.RoomNr), "204");
  EXPECT_EQ(WithoutPadding(unit.SerialNr), unitSerial) << "the unit keeps its serial number";
  const std::vector<RowStatus> rows = panel.Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].state, RowState::Verified);
  EXPECT_EQ(rows[0].serial, unitSerial);
}

}  // namespace
}  // namespace dialset::test
