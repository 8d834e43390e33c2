// `dialset-cli store --plan` at a ward: the program itself, the real serial
// link over a pseudo-terminal, and dialsim as the units, each unit a new
// dialsim with records of its own (the one before stopped: unplugged).
#include <signal.h>

#include <QDate>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "cli_pty_fixture.h"
#include "history/history_store.h"
#include "model/defaults.h"
#include "palettes/palette_record.h"
#include "plan/plan_file.h"
#include "plan/plan_ledger.h"
#include "running_cli.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The template of every room: the start-up values with the call button's
// numbers and a facility of its own.
UnitConfiguration TemplateValues() {
  UnitConfiguration t = GreenAreaDefaults({2007, 5, 17});
  t.Source(CallSource::CallButt).PhNr1 = "0123456789";
  t.Source(CallSource::CallButt).PhNr2 = "5551234";
  t.Source(CallSource::CallButt).Delay = ".5";
  t.Source(CallSource::Pendant).Light = "G";
  t.FacilityName = "StMary";
  t.RoomNr = "999";
  t.SerialNr = "TEMPLATE";
  return t;
}

std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// What a unit must hold after its room was stored, packed here from the
// template's values: the template with today's date, its own call button
// number where the room gives one, and record 24 written out by hand as the
// room (10 places) and the serial number (14 places).
sim::DeviceRecords ExpectedRecords(const std::string& room, const std::string& serial,
                                   const std::string& ownPhone = {}) {
  UnitConfiguration c = TemplateValues();
  const QDate today = QDate::currentDate();
  c.YearIndex = today.year() >= 2003 && today.year() <= 2020 ? today.year() - 2002 : 0;
  c.MonthIndex = today.month();
  c.DateIndex = today.day();
  if (!ownPhone.empty()) c.Source(CallSource::CallButt).PhNr2 = ownPhone;
  ParameterList list;
  PackParameterList(c, list);
  sim::DeviceRecords records;
  for (int n = 1; n <= kRecordCount; ++n) records[n - 1] = list[n];
  records[23] = Padded(room, 10) + Padded(serial, 14);
  return records;
}

// A unit as it comes from the store: default records, a serial number of its
// own, no room.
sim::DeviceRecords FreshUnit(int unit) {
  UnitConfiguration c = GreenAreaDefaults({2010, 1, 1});
  c.SerialNr = "UNIT-" + std::to_string(unit);
  ParameterList list;
  PackParameterList(c, list);
  sim::DeviceRecords records;
  for (int n = 1; n <= kRecordCount; ++n) records[n - 1] = list[n];
  return records;
}

class PlanStorePtyTest : public CliPtyTest {
 protected:
  PlanStorePtyTest() : CliPtyTest("dialset_plan") {}

  void TearDown() override {
    cli_.Kill();
    CliPtyTest::TearDown();
  }

  // Rooms 101 to 100 + `rooms`: the odd ones with a serial number of their
  // own, the even ones keeping the unit's; room 103 with its own second
  // call button number.
  void WritePlan(int rooms) {
    std::string plan = "RoomNr,SerialNr,CallButt.PhNr2\r\n";
    for (int r = 1; r <= rooms; ++r) {
      const std::string room = std::to_string(100 + r);
      plan += room + "," + (r % 2 == 1 ? "SN-" + room : "") + "," + (r == 3 ? "777" : "") + "\r\n";
    }
    WriteFile("ward.csv", plan);
    WriteFile("palette_3", FormatPaletteRecord(TemplateValues()));
  }

  // What unit `unit` must hold once it holds the plan's room of row `unit`+1.
  sim::DeviceRecords Expected(int unit) const {
    const std::string room = std::to_string(100 + unit);
    return ExpectedRecords(room, unit % 2 == 1 ? "SN-" + room : "UNIT-" + std::to_string(unit),
                           unit == 3 ? "777" : "");
  }

  // The unit `unit` on the line: a fresh dialsim holding its records.
  void PlugIn(int unit, const QStringList& arguments) {
    ASSERT_TRUE(sim::SaveDeviceRecords(dialsim_->StatePath(), FreshUnit(unit)));
    StartDialsim(arguments);
  }

  // The unit on the line pulled (its dialsim stopped); what it holds is kept.
  void Unplug() {
    dialsim_->Stop();
    const auto held = sim::LoadDeviceRecords(dialsim_->StatePath());
    ASSERT_TRUE(held.has_value());
    held_.push_back(*held);
  }

  void StartPlan(const QStringList& extra = {}) {
    ASSERT_TRUE(cli_.Start(folder_, QStringList{"store", "--port", "COM1", "--plan", "ward.csv",
                                                "--template", "palette_3", "--each-unit"} +
                                        extra));
  }

  // The plan's rows as the history keeps them.
  std::vector<RowStatus> PlanRows() {
    const Plan plan = LoadPlan(folder_, "ward.csv", "palette_3", {2026, 1, 1});
    EXPECT_TRUE(plan.problems.empty());
    HistoryStore history(folder_);
    PlanLedger ledger(history, plan);
    EXPECT_TRUE(ledger.Open());
    return ledger.Rows();
  }

  RunningCli cli_;
  std::vector<sim::DeviceRecords> held_;  // what each unit held when it was pulled
};

std::string LineEnd(int unit, int left, int units) {
  (void)units;
  const std::string room = std::to_string(100 + unit);
  const std::string serial = unit % 2 == 1 ? "SN-" + room : "UNIT-" + std::to_string(unit);
  return "\troom " + room + "\tserial " + serial + "\tverified\t" + std::to_string(left) +
         (left == 1 ? " room left" : " rooms left");
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Every row into a unit of its own, the units swapped after each store with
// the line quiet for half a second, or for five seconds now and then.
TEST_F(PlanStorePtyTest, TwelveRoomsEachIntoItsOwnUnitWhateverTheUnplugTime) {
  constexpr int kRooms = 12;
  WritePlan(kRooms);
  const QStringList quick{"--gap", "5"};
  PlugIn(1, quick);
  StartPlan();
  for (int unit = 1; unit <= kRooms; ++unit) {
    SCOPED_TRACE("unit " + std::to_string(unit));
    const auto lines = cli_.AwaitLines(static_cast<size_t>(unit));
    ASSERT_EQ(lines.size(), static_cast<size_t>(unit)) << cli_.Printed();
    EXPECT_TRUE(EndsWith(lines.back(), LineEnd(unit, kRooms - unit, kRooms))) << lines.back();
    Unplug();
    if (unit == kRooms) break;
    const double unplugSeconds = unit == 4 || unit == 8 ? 5.0 : 0.5;
    std::this_thread::sleep_for(std::chrono::duration<double>(unplugSeconds));
    PlugIn(unit + 1, quick);
  }
  // Every room verified: the program ends by itself.
  ASSERT_TRUE(cli_.AwaitEnd()) << cli_.Printed();
  EXPECT_EQ(cli_.ExitCode(), 0);
  EXPECT_EQ(cli_.Lines().size(), static_cast<size_t>(kRooms)) << cli_.Printed();

  ASSERT_EQ(held_.size(), static_cast<size_t>(kRooms));
  for (int unit = 1; unit <= kRooms; ++unit)
    EXPECT_EQ(held_[unit - 1], Expected(unit)) << "unit " << unit;

  // One verified STORE a room in the history, each tied to its row.
  HistoryStore history(folder_);
  const std::vector<StoredEvent> events = history.Events();
  std::vector<StoredEvent> stores;
  for (const StoredEvent& e : events)
    if (e.event.command == DeviceCommandKind::Store) stores.push_back(e);
  ASSERT_EQ(stores.size(), static_cast<size_t>(kRooms));
  const auto rows = PlanRows();
  ASSERT_EQ(rows.size(), static_cast<size_t>(kRooms));
  for (const RowStatus& row : rows) {
    SCOPED_TRACE("row " + std::to_string(row.number));
    EXPECT_EQ(row.state, RowState::Verified);
    const auto event = std::find_if(stores.begin(), stores.end(),
                                    [&](const StoredEvent& e) { return e.uuid == row.eventUuid; });
    ASSERT_NE(event, stores.end());
    EXPECT_EQ(event->event.outcome, EventOutcome::Verified);
    EXPECT_EQ(event->event.planRow, row.number);
    EXPECT_EQ(event->room, row.room);
    EXPECT_EQ(event->serial, row.serial);
  }
}

// Killed in the middle of room 5's store and started again: rooms 1 to 4
// stay verified and are not stored again, room 5 is stored again, no room
// is lost.
TEST_F(PlanStorePtyTest, KilledInTheMiddleOfARoomItTakesUpThatRoom) {
  constexpr int kRooms = 6;
  WritePlan(kRooms);
  const QStringList quick{"--gap", "5"};
  PlugIn(1, quick);
  StartPlan();
  for (int unit = 1; unit <= 4; ++unit) {
    ASSERT_EQ(cli_.AwaitLines(static_cast<size_t>(unit)).size(), static_cast<size_t>(unit))
        << cli_.Printed();
    Unplug();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The fifth unit takes its time, so the store is caught half-way.
    PlugIn(unit + 1, unit == 4 ? QStringList{"--baud-pace"} : quick);
  }
  // The download of room 105 has begun: some records are in the unit.
  const auto giveUp = Clock::now() + RunningCli::kLineLimit;
  while (Clock::now() < giveUp) {
    const std::string received = dialsim_->Received();
    const size_t download = received.find('<');
    if (download != std::string::npos && received.size() > download + 3 * 24) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(cli_.Signal(SIGKILL));
  ASSERT_TRUE(cli_.AwaitStop(std::chrono::seconds(10)));
  EXPECT_EQ(cli_.Lines().size(), 4u) << cli_.Printed();
  const auto before = PlanRows();
  ASSERT_EQ(before.size(), static_cast<size_t>(kRooms));
  for (int r = 0; r < 4; ++r) EXPECT_EQ(before[r].state, RowState::Verified) << before[r].room;
  EXPECT_EQ(before[4].state, RowState::Waiting);
  EXPECT_NE(sim::LoadDeviceRecords(dialsim_->StatePath()), Expected(5))
      << "the store was not caught half-way";

  // Started again with unit 5 still on the line.
  StartPlan();
  auto lines = cli_.AwaitLines(1);
  ASSERT_EQ(lines.size(), 1u) << cli_.Printed();
  EXPECT_TRUE(EndsWith(lines[0], LineEnd(5, 1, kRooms))) << lines[0];
  Unplug();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  PlugIn(6, quick);
  lines = cli_.AwaitLines(2);
  ASSERT_EQ(lines.size(), 2u) << cli_.Printed();
  EXPECT_TRUE(EndsWith(lines[1], LineEnd(6, 0, kRooms))) << lines[1];
  Unplug();
  ASSERT_TRUE(cli_.AwaitEnd()) << cli_.Printed();
  EXPECT_EQ(cli_.ExitCode(), 0);

  ASSERT_EQ(held_.size(), static_cast<size_t>(kRooms));
  for (int unit = 1; unit <= kRooms; ++unit)
    EXPECT_EQ(held_[unit - 1], Expected(unit)) << "unit " << unit;
  // One verified STORE for each room: none of rooms 1 to 4 twice.
  HistoryStore history(folder_);
  std::map<int, int> verifiedStores;
  for (const StoredEvent& e : history.Events())
    if (e.event.command == DeviceCommandKind::Store && e.event.outcome == EventOutcome::Verified)
      ++verifiedStores[e.event.planRow];
  EXPECT_EQ(verifiedStores, (std::map<int, int>{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}));
  for (const RowStatus& row : PlanRows()) EXPECT_EQ(row.state, RowState::Verified) << row.room;
}

// A unit that already holds a verified room's values is reported, not
// stored again; the next new unit gets the next room.
TEST_F(PlanStorePtyTest, AUnitThatHoldsAVerifiedRoomIsReportedNotStored) {
  WritePlan(2);
  const QStringList quick{"--gap", "5"};
  PlugIn(1, quick);
  StartPlan();
  ASSERT_EQ(cli_.AwaitLines(1).size(), 1u) << cli_.Printed();
  Unplug();
  // The same unit back on the line, after a look found none.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  ASSERT_TRUE(sim::SaveDeviceRecords(dialsim_->StatePath(), held_.back()));
  StartDialsim(quick);
  auto lines = cli_.AwaitLines(2);
  ASSERT_EQ(lines.size(), 2u) << cli_.Printed();
  EXPECT_NE(lines[1].find("\troom 101\tserial SN-101\talready verified (row 2): not stored again"
                          "\t1 room left"),
            std::string::npos)
      << lines[1];
  Unplug();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  PlugIn(2, quick);
  lines = cli_.AwaitLines(3);
  ASSERT_EQ(lines.size(), 3u) << cli_.Printed();
  EXPECT_TRUE(EndsWith(lines[2], LineEnd(2, 0, 2))) << lines[2];
  Unplug();
  ASSERT_TRUE(cli_.AwaitEnd()) << cli_.Printed();
  EXPECT_EQ(cli_.ExitCode(), 0);
  // The unit stored once, and the one brought back left as it was.
  EXPECT_EQ(held_[1], Expected(1));
  EXPECT_EQ(held_[2], Expected(2));
}

// Without --each-unit: the next waiting room into the unit on the line, one
// run at a time; --room stores a room that was verified before again.
TEST_F(PlanStorePtyTest, OneUnitARunAndARoomNamedAgain) {
  WritePlan(2);
  PlugIn(1, {"--gap", "5"});
  const QStringList store{"store",    "--port",     "COM1",     "--plan",
                          "ward.csv", "--template", "palette_3"};
  CliResult r = Run(store);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_TRUE(EndsWith(r.out, LineEnd(1, 1, 2) + "\n")) << r.out;
  EXPECT_EQ(HeldRecords()[24], Expected(1)[23]);

  // The same unit still on the line holds room 101: it is not stored again.
  r = Run(store);
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("\troom 101\tserial SN-101\talready verified (row 2): not stored again"),
            std::string::npos)
      << r.out;

  // Room 102 keeps the unit's serial number, which is room 101's: refused,
  // so no serial number is twice in the ward.
  r = Run(store + QStringList{"--room", "102"});
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_TRUE(EndsWith(r.out,
                       "\troom 102\tserial SN-101\tFAILED: the unit's serial number is room 101 "
                       "(row 2)'s\t1 room left\n"))
      << r.out;
  // Named, a verified room is stored again.
  r = Run(store + QStringList{"--room", "101"});
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_TRUE(EndsWith(r.out, LineEnd(1, 1, 2) + "\n")) << r.out;
  r = Run(store + QStringList{"--room", "109"});
  EXPECT_EQ(r.exitCode, 2) << Describe(r);
  EXPECT_EQ(r.out, "");
  Unplug();
  EXPECT_EQ(held_.back(), Expected(1));

  PlugIn(2, {"--gap", "5"});
  r = Run(store);
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_TRUE(EndsWith(r.out, LineEnd(2, 0, 2) + "\n")) << r.out;
  Unplug();
  EXPECT_EQ(held_.back(), Expected(2));
  // Every room verified: nothing to do.
  r = Run(store);
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.err.find("every room of the plan ward.csv is verified"), std::string::npos)
      << Describe(r);
  EXPECT_EQ(r.out, "");

  // Two verified STOREs of row 2, one of row 3; the refused unit none.
  HistoryStore history(folder_);
  std::map<int, int> stores;
  for (const StoredEvent& e : history.Events())
    if (e.event.command == DeviceCommandKind::Store) ++stores[e.event.planRow];
  EXPECT_EQ(stores, (std::map<int, int>{{2, 2}, {3, 1}}));
}

// A plan as a spreadsheet on Windows set to German, French or Dutch saves
// it: semicolons, CR LF, Windows-1252. The facility's letters reach the unit
// as its Latin-1 bytes, one a letter.
TEST_F(PlanStorePtyTest, ASemicolonWindows1252PlanStoresTheFacilityByteForByte) {
  const std::string facility =
      "Caf\xE9-S\xFC"
      "d";
  WriteFile("palette_3", FormatPaletteRecord(TemplateValues()));
  WriteFile("ward.csv", "RoomNr;SerialNr;FacilityName\r\n101;SN-101;" + facility + "\r\n");
  PlugIn(1, {"--gap", "5"});
  const CliResult r =
      Run({"store", "--port", "COM1", "--plan", "ward.csv", "--template", "palette_3"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_TRUE(EndsWith(r.out, "\troom 101\tserial SN-101\tverified\t0 rooms left\n")) << r.out;
  UnitConfiguration expected = TemplateValues();
  expected.FacilityName = facility;
  ParameterList list;
  PackParameterList(expected, list);
  EXPECT_EQ(HeldRecords()[23], list[23]) << "the facility's record";
  EXPECT_NE(HeldRecords()[23].find("Caf\xE9-S\xFC"), std::string::npos);
}

}  // namespace
}  // namespace dialset::test
