/*
 * Runs the real main window for one matrix row and judges the outcome. The constructor wires the
 * commands and records the message boxes; a test then fills the Green Area, takes its "before"
 * values, presses the button, takes the "after" values and hands them to CheckRow in a RowRun.
 * That order matters, because CheckRow works out what the unit and the Yellow Area should hold
 * from those snapshots.
 */
#include "fault_matrix_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/command_wiring.h"
#include "link/port_file.h"
#include "model/parameter_list.h"

namespace dialset::test {

namespace {

// Object names for findChild; a button renamed in the window makes CheckRow stop at its null
// check.
constexpr const char* kCommandButtons[] = {
    "CmdReadDevice", "CmdStoreNextValues", "CommClearYellowArea", "Com_Cancel",
    "CmdVerify",     "CmdReadPalette",     "CommStorePalette",    "CmdSendYellow2Green"};

// What the unit should hold after a complete store. The parameter list counts from 1 and the
// unit's records from 0, so list[1] goes to records[0].
sim::DeviceRecords Packed(const UnitConfiguration& green) {
  ParameterList list;
  PackParameterList(green, list);
  sim::DeviceRecords records;
  for (int n = 1; n <= kRecordCount; ++n) records[n - 1] = list[n];
  return records;
}

UnitConfiguration YellowOf(const sim::DeviceRecords& records) {
  ParameterList list;
  for (int n = 1; n <= kRecordCount; ++n) list[n] = records[n - 1];
  return UnpackToYellowArea(list);
}

// Records the PC sent after its "<": the first "<" is the request, since
// only "?" and "^" go before it, and every record has 24 characters.
void ExpectRecordsDownloaded(const std::string& received, int expected) {
  // For "?^?<" followed by 240 characters the count is 240 / 24 = 10. Without a "<" the rest is
  // empty and counts as 0 records, as when the cable is pulled during the poll.
  const auto request = received.find('<');
  const std::string records =
      request == std::string::npos ? std::string() : received.substr(request + 1);
  EXPECT_EQ(records.size() % kRecordLength, 0u) << "whole records only";
  EXPECT_EQ(static_cast<int>(records.size() / kRecordLength), expected)
      << "records that reached the unit";
}

}  // namespace

// The callbacks hold `this`, so the object must stay where it was built. window_ is the last
// member, so it is built after, and destroyed before, the state, list and flag it uses.
MatrixWindow::MatrixWindow(Host& host, SerialLink& link, const std::filesystem::path& folder,
                           bool answerYes)
    : window_({host, link, state_, folder,
               [] {
                 return CalendarDate{2019, 3, 4};
               },
               [this] { ended_ = true; },
               [this, answerYes](const MessageText& m) {
                 // Recorded before the answer is returned, so the list keeps the order in which
                 // the boxes appeared.
                 shown_.push_back({m.prompt, m.title});
                 return m.yesNo ? answerYes : true;
               }}) {
  WireCommands(window_, link, host, state_, folder);
  window_.show();
}

// Starts from the current values, so fields not set here keep theirs. Call it before taking
// greenBefore, or CheckRow would report the Green Area as changed.
void MatrixWindow::PrepareGreenArea() {
  UnitConfiguration green = window_.ReadArea(Area::Green);
  green.Source(CallSource::CallButt).PhNr1 = "0044123456";
  green.Source(CallSource::Pendant).PhNr2 = "*99#";
  green.FacilityName = "StMary,North";
  green.RoomNr = "204";
  window_.WriteArea(Area::Green, green);
}

void MatrixWindow::Press(Command command) {
  auto* button = window_.findChild<QPushButton*>(command == Command::Read ? "CmdReadDevice"
                                                                          : "CmdStoreNextValues");
  ASSERT_NE(button, nullptr);
  // click() runs directly connected handlers before it returns, so the caller can time the command
  // around Press. A disabled button ignores it.
  button->click();
}

void ChooseCom1(const std::filesystem::path& folder) {
  ASSERT_TRUE(WritePortFile(folder, 1));
}

void CheckRow(const FaultRow& row, MatrixWindow& w, const RowRun& run) {
  MainWindow& window = w.Window();
  const std::vector<Shown>& shown = w.ShownMessages();

  EXPECT_EQ(shown, row.messages);
  // Does not rely on the row's own list: a failing row that lists the verified box by mistake is
  // caught here.
  if (!row.succeeds) {
    const Shown verified{"  VERIFY SUCEEDED !  ", "Verify"};
    EXPECT_EQ(std::count(shown.begin(), shown.end(), verified), 0) << "no success shown";
  }

  // The window is given back at rest.
  EXPECT_FALSE(run.portOpen) << "the port is closed";
  for (const char* name : kCommandButtons) {
    auto* button = window.findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_TRUE(button->isEnabled()) << name << " is enabled";
  }
  auto* status = window.findChild<QLabel*>("LabelStatus");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text().toStdString(), "") << "the status line is empty";
  const IndicatorFlags& flags = window.Indicators();
  EXPECT_FALSE(flags.UploadBusy);
  EXPECT_FALSE(flags.UploadStreaming);
  EXPECT_FALSE(flags.DownloadBusy);
  EXPECT_FALSE(flags.DownloadStreaming);
  EXPECT_FALSE(w.ProgramEnded());

  // Nothing the technician prepared is lost; the unit and the Yellow Area
  // tell the truth about what happened.
  EXPECT_EQ(window.ReadArea(Area::Green), run.greenBefore) << "the Green Area is kept";
  const sim::DeviceRecords unitExpected =
      UnitHoldsGreenArea(row) ? Packed(run.greenBefore) : run.unitBefore;
  EXPECT_EQ(run.unitAfter, unitExpected) << "what the unit holds";
  // Derived from the unit's records after the run, so one rule fits a read, where the unit kept
  // its own, and a store, where it took the Green Area's.
  const UnitConfiguration yellowExpected =
      YellowAreaFilled(row) ? YellowOf(run.unitAfter) : run.yellowBefore;
  EXPECT_EQ(window.ReadArea(Area::Yellow), yellowExpected) << "what the Yellow Area shows";
  if (row.deviceVersion != "Version 24.2") {
    EXPECT_EQ(window.DeviceSoftVersion(), row.deviceVersion) << "the unit's version is shown";
  }
  if (row.recordsDownloaded) ExpectRecordsDownloaded(run.receivedByUnit, *row.recordsDownloaded);

  // Never a hang: ended within the limit (with the unit's own pacing) and
  // its lateness; and a time-out waits its limit out in full.
  EXPECT_LE(run.seconds, row.limitSeconds + run.pacing + run.lateness)
      << "ended within its time limit";
  // For ReadBackSilent under simulated time, the end must fall between 21 seconds and 21 + 0.575 +
  // 1 = 22.575.
  if (row.endsByTimeOut) {
    EXPECT_GE(run.seconds, row.limitSeconds) << "waited its limit out";
  }
}

}  // namespace dialset::test
