/*
 * Runs READ against the simulated device on simulated time and checks what it leaves behind:
 * status lines, messages, the Yellow Area, the bytes sent and the CommPort file. A read started by
 * the button asks for the version first and the records after it, while one started with
 * ReadAfterStore raised goes straight to the records. Tests set the port choice, faults or hooks
 * first, then read, then compare what the window and the link recorded. Window, state and clock
 * last through a test, so a second read starts from what the first one left.
 */
#include "commands/read_from_device.h"

#include "command_fixture.h"

namespace dialset::test {
namespace {

// The title that every message expected in these tests carries.
const std::string kTitle = "Read from Device";

// Builds the text under which the recording window keeps a message, so that title and prompt are
// compared together.
std::string Message(const std::string& prompt) {
  return "message:" + kTitle + "|" + prompt;
}

class ReadTest : public CommandTest {
 protected:
  // Makes a new context for each call and drops the outcome; tests that need the result or its
  // outcome build the context themselves.
  void Read() {
    RecordedContext c = Context();
    ReadFromDevice(c);
  }
};

// The whole button entry in order. In the bytes sent, "?" polls the device, "^" asks for its
// version and ">" for its records, so "?^?>" is one poll before each request.
TEST_F(ReadTest, ACompleteReadShowsTheDeviceInTheYellowArea) {
  host.SetPollTick();
  Read();

  std::vector<std::string> expected{"Trying to Connect (Device Soft Version Read-Button) !",
                                    "Uploading Device Soft Version  (Read-Button)..",
                                    "UpLoading Device Soft Version    ", "",
                                    "Device Soft Version OK !  (Read-Button) "};
  // The 5 version lines are followed by the upload's 27: two opening lines, one for each of 24
  // records, and the empty line that clears the status.
  for (const auto& s : UploadStatuses()) expected.push_back(s);
  EXPECT_EQ(screen.Statuses(), expected);
  EXPECT_TRUE(screen.Messages().empty());
  EXPECT_EQ(Sent(), "?^?>");
  EXPECT_EQ(screen.yellow, YellowOf(device->Records()));
  EXPECT_EQ(screen.deviceSoftVersion, "Version 24.2");
  EXPECT_EQ(PortFile(), "1\r\n");
  EXPECT_EQ(state.ChosenPort, 1);
  // The buttons are disabled before anything else happens, so no second command can be started
  // from them during the read.
  EXPECT_EQ(screen.events.front(), "enabled:0");
  EXPECT_EQ(screen.yellowHandLeft, 5760) << "the next tick brings the hand home";
  ExpectAtRest();
}

// Index 0 of the port list is no port. The read must stop before it opens or writes anything, and
// the port chosen earlier, 4 here, must stay.
TEST_F(ReadTest, ComSelectAsksForAPortAndWritesNothing) {
  screen.portListIndex = 0;
  state.ChosenPort = 4;
  Read();
  EXPECT_EQ(screen.Messages(), std::vector<std::string>{Message("  Select COM PORT !    ")});
  EXPECT_EQ(screen.Statuses(), (std::vector<std::string>{
                                   "Trying to Connect (Device Soft Version Read-Button) !", ""}));
  EXPECT_EQ(PortFile(), "<none>");
  EXPECT_EQ(state.ChosenPort, 4);
  EXPECT_EQ(memoryLink->openCount, 0);
  ExpectAtRest();
}

// Index -1, a list without a selection, must end like index 0 and not be taken for a port number.
TEST_F(ReadTest, AListWithNoItemChosenCountsAsComSelect) {
  screen.portListIndex = -1;
  Read();
  EXPECT_EQ(screen.Messages(), std::vector<std::string>{Message("  Select COM PORT !    ")});
  EXPECT_EQ(memoryLink->openCount, 0);
}

struct OpenFailureCase {
  OpenResult result;
  const char* message;  // nullptr: none
};

class ReadOpenFailureTest : public ReadTest,
                            public ::testing::WithParamInterface<OpenFailureCase> {};

// The choice is saved before the open is tried, so CommPort holds 7 even though no byte was sent.
TEST_P(ReadOpenFailureTest, ReportsTheOpenFailureAfterWritingThePort) {
  screen.portListIndex = 7;
  memoryLink->openResults.push_back(GetParam().result);
  Read();
  if (GetParam().message)
    EXPECT_EQ(screen.Messages(), std::vector<std::string>{Message(GetParam().message)});
  else
    EXPECT_TRUE(screen.Messages().empty());
  EXPECT_EQ(PortFile(), "7\r\n") << "written before the port is opened";
  EXPECT_EQ(Sent(), "");
  ExpectAtRest();
}

// Failed expects no message from the command itself, unlike the other two results.
INSTANTIATE_TEST_SUITE_P(
    Results, ReadOpenFailureTest,
    ::testing::Values(OpenFailureCase{OpenResult::InvalidPort, "  Invalid COM Port Number !  "},
                      OpenFailureCase{OpenResult::AlreadyOpen, "  Open COM Port !   "},
                      OpenFailureCase{OpenResult::Failed, nullptr}));

// Two opens are counted: the test's own on port 3 and the read's on port 1. The read must not go
// on over the port it found open.
TEST_F(ReadTest, APortLeftOpenIsOpenedAfresh) {
  ASSERT_EQ(link->Open(3), OpenResult::Ok);
  Read();
  EXPECT_EQ(memoryLink->openCount, 2);
  EXPECT_EQ(memoryLink->lastOpenedPort, 1);
  EXPECT_EQ(screen.yellow, YellowOf(device->Records()));
}

// The version is shown even when it does not match, but the read ends there: no ">" was sent, so
// no records were asked for.
TEST_F(ReadTest, AnotherVersionLeavesTheParametersAndShowsTheDevicesText) {
  sim::DeviceOptions options = Options();
  options.version = "Version 24.3";
  Attach(options);
  const UnitConfiguration before = screen.yellow;
  Read();
  EXPECT_EQ(screen.Messages(),
            std::vector<std::string>{Message(
                "  NOT COMPATIBLE ! Device Soft Version Different from PC Soft Version!    ")});
  EXPECT_EQ(screen.Statuses().at(3), "NOT COMPATIBLE Device Soft Version !!!   ");
  EXPECT_EQ(screen.yellow, before);
  EXPECT_EQ(screen.deviceSoftVersion, "Version 24.3");
  EXPECT_EQ(Sent().find('>'), std::string::npos);
  ExpectAtRest();
}

TEST_F(ReadTest, ADeviceThatFallsSilentAfterItsVersionTimesOutAfterTwentySeconds) {
  // Negative until the second poll is seen; it also keeps the hook below from starting the
  // measurement again at a later poll.
  double secondPollStart = -1;
  // Runs while the command is showing its message, which is the only moment to see that the port
  // was closed before it and not after.
  screen.onMessage = [&](const std::string&, const std::string&) {
    EXPECT_FALSE(link->IsOpen()) << "closed before the message";
  };
  // A "?" sent once "^" is among the sent bytes is the poll for the records, so the version
  // exchange goes through undisturbed.
  memoryLink->onSend = [&](const std::string& bytes) {
    // The device goes quiet once its version is out.
    if (bytes == "?" && device->Records().size() && Sent().find('^') != std::string::npos &&
        secondPollStart < 0) {
      secondPollStart = host.Now();
      // The device itself goes on answering; the link throws the answers away, so the program sees
      // a silent line.
      link->muted = true;
    }
  };
  Read();
  EXPECT_EQ(screen.Messages(),
            std::vector<std::string>{
                Message("  TIMEOUT! Check Serial Connection! (Device Soft Version)    ")});
  EXPECT_EQ(screen.deviceSoftVersion, "Version 24.2");
  ASSERT_GT(secondPollStart, 0);
  // Measured from the second poll and not from the start of the read, so the time spent on the
  // version does not count.
  EXPECT_NEAR(host.Now() - secondPollStart, 20.0, 0.15);
  ExpectAtRest();
}

struct ProtocolFaultCase {
  sim::Fault fault;
  int arg;
  const char* message;
};

class ReadFaultTest : public ReadTest, public ::testing::WithParamInterface<ProtocolFaultCase> {};

// The fault is given to a new device; afterwards the one message, the untouched Yellow Area and
// the state at rest are checked.
TEST_P(ReadFaultTest, EachFaultEndsWithItsMessageAndTheEndSequence) {
  Attach(Options(GetParam().fault, GetParam().arg));
  const UnitConfiguration before = screen.yellow;
  Read();
  EXPECT_EQ(screen.Messages(), std::vector<std::string>{Message(GetParam().message)});
  EXPECT_EQ(screen.yellow, before) << "the Yellow Area is filled only after a complete upload";
  ExpectAtRest();
}

// The first two texts differ only in "Device" and "Dev", which tells a silent device from one
// whose version marker never comes. In the upload, a stop or slowness gives one text and a
// misplaced or wrong end marker the other.
INSTANTIATE_TEST_SUITE_P(
    Faults, ReadFaultTest,
    ::testing::Values(
        ProtocolFaultCase{sim::Fault::Silent, 0,
                          "  TIMEOUT! Check Serial Connection! (Device Soft Version)    "},
        ProtocolFaultCase{sim::Fault::NoVersionMarker, 0,
                          "  TIMEOUT! Check Serial Connection! (Dev Soft Version)    "},
        ProtocolFaultCase{
            sim::Fault::StopAfter, 10,
            "  TIMEOUT !   Check Serial Connection !    (  while uploading ...  )    "},
        ProtocolFaultCase{
            sim::Fault::TooSlow, 11,
            "  TIMEOUT !   Check Serial Connection !    (  while uploading ...  )    "},
        ProtocolFaultCase{
            sim::Fault::EarlyEndMarker, 23,
            "  TIMEOUT ! Check Serial Connection ! Lost connection (UpLoading Parameters)    "},
        ProtocolFaultCase{
            sim::Fault::WrongEndMarker, 0,
            "  TIMEOUT ! Check Serial Connection ! Lost connection (UpLoading Parameters)    "}));

// A hang-up is no time-out: the read ends without a message but still puts the window and port
// back at rest.
TEST_F(ReadTest, AHangUpDuringTheUploadEndsQuietly) {
  Attach(Options(sim::Fault::HangUp, 5));
  Read();
  EXPECT_TRUE(screen.Messages().empty());
  ExpectAtRest();
}

// The port comes from state.ChosenPort here, and CommPort is not written. The read lowers the flag
// itself, so it serves one read only.
TEST_F(ReadTest, WithReadAfterStoreRaisedItSkipsThePortChoiceAndTheVersion) {
  state.ReadAfterStore = true;
  state.ChosenPort = 1;
  screen.portListIndex = 5;  // not read on this entry
  Read();
  EXPECT_EQ(screen.Statuses(), UploadStatuses());
  EXPECT_EQ(Sent(), "?>");
  EXPECT_EQ(PortFile(), "<none>");
  EXPECT_FALSE(state.ReadAfterStore);
  EXPECT_EQ(screen.yellow, YellowOf(device->Records()));
  ExpectAtRest();

  // The press after that takes the button entry again.
  screen.events.clear();
  // The events were cleared so that Statuses() holds this read alone. Port 5, ignored a moment
  // ago, is now used and saved.
  Read();
  EXPECT_EQ(screen.Statuses().front(), "Trying to Connect (Device Soft Version Read-Button) !");
  EXPECT_EQ(PortFile(), "5\r\n");
}

// Skipping the port choice must not skip the report of a failed open.
TEST_F(ReadTest, ReadAfterStoreWithAnInvalidPortIsReportedAsTheButtonReportsIt) {
  state.ReadAfterStore = true;
  memoryLink->openResults.push_back(OpenResult::InvalidPort);
  Read();
  EXPECT_EQ(screen.Messages(), std::vector<std::string>{Message("  Invalid COM Port Number !  ")});
  ExpectAtRest();
}

TEST_F(ReadTest, ThePortClosingDuringAWaitEndsTheReadQuietly) {
  Attach(Options(sim::Fault::Silent));
  host.Schedule(3.0, [&] { link->Close(); });
  Read();
  EXPECT_TRUE(screen.Messages().empty());
  EXPECT_LT(host.Now(), 3.5);
  ExpectAtRest();
}

TEST_F(ReadTest, TheIndicatorsFollowEachPhaseOfARead) {
  std::vector<std::string> seen;
  const auto sample = [&] {
    // Keeps changes only, so the list does not depend on how many ticks a phase lasts.
    if (seen.empty() || seen.back() != screen.IndicatorsShown())
      seen.push_back(screen.IndicatorsShown());
  };
  // Sampled at ticks and also at status changes, as a phase could begin and end between two ticks;
  // the call after the read catches the final state.
  host.onTick = sample;
  // Starts away from 0, so that the 0 seen at the first status proves a reset.
  screen.flags.ReadDotIndex = 5;
  int readDotIndexAtFirstStatus = -1;
  screen.onStatus = [&] {
    if (readDotIndexAtFirstStatus < 0) readDotIndexAtFirstStatus = screen.flags.ReadDotIndex;
    sample();
  };
  RecordedContext c = Context();
  ReadFromDevice(c);
  sample();

  // The first digit rises while the device is being reached and the second once data flows; both
  // fall between version and records. The last four become 1111 only at the end.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "0000 1010",  // the yellow side is shown
                      "1000 1010",  // reaching the device for its version
                      "1100 1010",  // the version flows in
                      "0000 1010",  // the parameters' turn begins
                      "1000 1010",  // reaching the device for its records
                      "1100 1010",  // records flow in
                      "0000 1111",  // the read's end: every element shown
                  }));
  EXPECT_EQ(readDotIndexAtFirstStatus, 0) << "the read dots start again from the first";
  EXPECT_EQ(screen.yellowHandLeft, kYellowHandHome + kHandStep);
}

TEST_F(ReadTest, TheResultHoldsWhatTheUnitSentAndNoProof) {
  struct Case {
    const char* name;
    sim::Fault fault;
    DeviceOutcome outcome;
    // True only for a complete set: with StopAfter 10 some records did come, yet recordsReceived
    // must be empty.
    bool recordsCame;
  };
  for (const Case& k :
       {Case{"complete", sim::Fault::None, DeviceOutcome::Done, true},
        Case{"stopped", sim::Fault::StopAfter, DeviceOutcome::LinkFailure, false}}) {
    SCOPED_TRACE(k.name);
    Attach(Options(k.fault, 10));
    RecordedContext c = Context();
    ReadFromDevice(c);
    const sim::DeviceRecords held = device->Records();
    EXPECT_EQ(c.result.outcome, k.outcome);
    EXPECT_EQ(c.result.unitVersion, "Version 24.2");
    EXPECT_EQ(c.result.recordsReceived, k.recordsCame
                                            ? std::vector<std::string>(held.begin(), held.end())
                                            : std::vector<std::string>());
    EXPECT_TRUE(c.result.recordsSent.empty());
    EXPECT_EQ(c.result.sentCount, 0);
    EXPECT_FALSE(c.result.verdict.has_value()) << "only a store is proved";
  }
}

}  // namespace
}  // namespace dialset::test
