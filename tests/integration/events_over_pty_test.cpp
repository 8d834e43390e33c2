// A follower of the device commands that sees nothing but their events: a
// READ and a STORE over the real serial link to dialsim, in real time, and
// the follower learns the same outcome, records and messages as the window
// shows (a recording screen rendering the same events in the same run).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "commands/read_from_device.h"
#include "commands/store_into_device.h"
#include "device_model.h"
#include "device_state_file.h"
#include "link/qt_serial_link.h"
#include "model/defaults.h"
#include "model/parameter_list.h"
#include "pty_support.h"
#include "seams/command_events.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;
namespace e = command_event;

// Everything a follower can know of a command, built from its events alone.
struct EventLog final : CommandListener {
  std::vector<DeviceCommandKind> started;
  std::vector<std::string> statuses;
  std::vector<std::string> messages;  // as the recording screen keeps them
  std::vector<std::string> details;
  std::vector<bool> answers;
  std::vector<int> recordsReceivedInOrder;  // the progress of an upload
  std::vector<int> recordsSentInOrder;      // the progress of a download
  std::vector<int> portsOpened;
  std::string unitVersion;
  std::vector<std::string> received;
  std::vector<std::string> sent;
  int sentCount = 0;
  std::vector<e::Ended> ended;

  void OnCommandEvent(const CommandEvent& event) override {
    if (const auto* s = std::get_if<e::Started>(&event)) {
      started.push_back(s->command);
    } else if (const auto* status = std::get_if<e::Status>(&event)) {
      statuses.push_back(status->text);
    } else if (const auto* message = std::get_if<e::Message>(&event)) {
      messages.push_back("message:" + message->title + "|" + message->prompt);
      if (!message->detail.empty()) details.push_back(message->detail);
    } else if (const auto* question = std::get_if<e::Question>(&event)) {
      messages.push_back("ask:" + question->title + "|" + question->prompt);
      answers.push_back(question->answeredYes);
    } else if (const auto* progress = std::get_if<e::Progress>(&event)) {
      if (progress->phase == ProgressPhase::RecordReceived)
        recordsReceivedInOrder.push_back(progress->record);
      if (progress->phase == ProgressPhase::RecordSending)
        recordsSentInOrder.push_back(progress->record);
      if (progress->record > 0) {
        EXPECT_EQ(progress->of, kRecordCount);
      }
    } else if (const auto* opened = std::get_if<e::PortOpened>(&event)) {
      portsOpened.push_back(opened->port);
    } else if (const auto* version = std::get_if<e::UnitVersion>(&event)) {
      unitVersion = version->text;
    } else if (const auto* records = std::get_if<e::RecordsReceived>(&event)) {
      received = records->records;
    } else if (const auto* records = std::get_if<e::RecordsSent>(&event)) {
      sent = records->records;
      sentCount = records->count;
    } else if (const auto* end = std::get_if<e::Ended>(&event)) {
      ended.push_back(*end);
    }
  }
};

sim::DeviceRecords KnownRecords() {
  UnitConfiguration unit = GreenAreaDefaults({2011, 3, 9});
  unit.FacilityName = "Events";
  unit.RoomNr = "117";
  unit.Source(CallSource::CallButt).PhNr1 = "0222333444";
  ParameterList list;
  PackParameterList(unit, list);
  sim::DeviceRecords records;
  for (int n = 1; n <= kRecordCount; ++n) records[n - 1] = list[n];
  return records;
}

std::vector<std::string> AsVector(const sim::DeviceRecords& records) {
  return {records.begin(), records.end()};
}

std::vector<int> OneToTwentyFour() {
  std::vector<int> n;
  for (int i = 1; i <= kRecordCount; ++i) n.push_back(i);
  return n;
}

class EventsOverPtyTest : public PtyTest {
 protected:
  EventsOverPtyTest() : PtyTest("dialset_events") {}

  void SetUp() override {
    PtyTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(sim::SaveDeviceRecords(folder_ / "device.state", KnownRecords()));
    link_ = std::make_unique<QtSerialLink>(folder_);
    screen_.portListIndex = 1;
    screen_.green = GreenAreaDefaults({2011, 3, 9});
    screen_.green.FacilityName = "Stored";
    screen_.green.RoomNr = "305";
    screen_.green.Source(CallSource::Pendant).Light = "G";
  }

  void TearDown() override {
    link_.reset();
    PtyTest::TearDown();
  }

  // The window (the recording screen) and the follower both subscribe; the
  // follower is told nothing else.
  DeviceOutcome Run(DeviceResult (*command)(DeviceCommandContext&, const DeviceRequest&)) {
    DeviceCommandContext c{screen_, *link_, host_, state_, folder_};
    c.events.Subscribe(screen_);
    c.events.Subscribe(log_);
    return command(c, screen_.Request()).outcome;
  }

  // What holds of the follower and the window after any command.
  void ExpectTheSameAsTheWindow() {
    EXPECT_EQ(log_.statuses, screen_.Statuses());
    EXPECT_EQ(log_.messages, screen_.Messages());
    EXPECT_EQ(log_.details, screen_.details);
    EXPECT_EQ(log_.unitVersion, screen_.deviceSoftVersion);
  }

  std::unique_ptr<QtSerialLink> link_;
  DeviceState state_;
  EventLog log_;
};

TEST_F(EventsOverPtyTest, AReadIsFollowedFromItsEventsAlone) {
  StartDialsim();
  const DeviceOutcome outcome = Run(ReadFromDevice);

  ASSERT_EQ(outcome, DeviceOutcome::Done) << ::testing::PrintToString(screen_.Messages());
  ASSERT_EQ(log_.ended.size(), 1u);
  EXPECT_EQ(log_.ended[0].command, DeviceCommandKind::Read);
  EXPECT_EQ(log_.ended[0].outcome, outcome);
  EXPECT_EQ(log_.ended[0].failure, "");
  EXPECT_EQ(log_.started, std::vector<DeviceCommandKind>{DeviceCommandKind::Read});
  EXPECT_EQ(log_.portsOpened, std::vector<int>{1});

  // The records the unit holds, which are what the Yellow Area shows.
  EXPECT_EQ(log_.received, AsVector(KnownRecords()));
  ParameterList list;
  for (int n = 1; n <= kRecordCount; ++n) list[n] = log_.received[n - 1];
  EXPECT_EQ(UnpackToYellowArea(list), screen_.yellow);
  EXPECT_EQ(log_.recordsReceivedInOrder, OneToTwentyFour());
  EXPECT_TRUE(log_.sent.empty());

  EXPECT_EQ(log_.unitVersion, "Version 24.2");
  EXPECT_TRUE(log_.messages.empty());
  ExpectTheSameAsTheWindow();
}

TEST_F(EventsOverPtyTest, AStoreIsFollowedFromItsEventsAlone) {
  StartDialsim();
  const DeviceOutcome outcome = Run(StoreIntoDevice);

  ASSERT_EQ(outcome, DeviceOutcome::Done) << ::testing::PrintToString(screen_.Messages());
  ASSERT_EQ(log_.ended.size(), 1u);
  EXPECT_EQ(log_.ended[0].command, DeviceCommandKind::Store);
  EXPECT_EQ(log_.ended[0].outcome, outcome);
  EXPECT_EQ(log_.ended[0].failedField, "");
  EXPECT_EQ(log_.ended[0].failure, "");

  // What went out is what the unit now holds, and what came back.
  const auto stored = sim::LoadDeviceRecords(dialsim_->StatePath());
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(log_.sent, AsVector(*stored));
  EXPECT_EQ(log_.sentCount, kRecordCount);
  EXPECT_EQ(log_.received, AsVector(*stored));
  EXPECT_EQ(log_.recordsSentInOrder, OneToTwentyFour());
  EXPECT_EQ(log_.recordsReceivedInOrder, OneToTwentyFour());
  EXPECT_EQ(screen_.yellow.FacilityName, "Stored");

  // The question and its answer, then Verify's message.
  EXPECT_EQ(log_.messages,
            (std::vector<std::string>{
                "ask:Store into Device|  STORE in DEVICE !  Device Soft Version Is Correct !  ",
                "message:Verify|  VERIFY SUCEEDED !  "}));
  EXPECT_EQ(log_.answers, std::vector<bool>{true});
  ExpectTheSameAsTheWindow();
}

// The outcome a follower learns is the command's own, with the reason the
// command gave, not whatever message came first.
TEST_F(EventsOverPtyTest, AFailedStoreTellsItsOutcomeAndItsReason) {
  StartDialsim({"--fault", "silent"});
  const DeviceOutcome outcome = Run(StoreIntoDevice);

  EXPECT_EQ(outcome, DeviceOutcome::LinkFailure);
  ASSERT_EQ(log_.ended.size(), 1u);
  EXPECT_EQ(log_.ended[0].outcome, DeviceOutcome::LinkFailure);
  EXPECT_EQ(log_.ended[0].failure, "  TIMEOUT! Check Serial Connection! (Device Soft Version)   ");
  EXPECT_EQ(log_.messages,
            (std::vector<std::string>{
                "message:Store into Device|  TIMEOUT! Check Serial Connection! (Device Soft "
                "Version)   ",
                "message:Store into Device|  Device Soft Version Couldn't be UpLoaded !!   "}));
  EXPECT_TRUE(log_.received.empty());
  EXPECT_TRUE(log_.sent.empty());
  ExpectTheSameAsTheWindow();
}

}  // namespace
}  // namespace dialset::test
