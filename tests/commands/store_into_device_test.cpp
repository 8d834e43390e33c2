/*
 * Runs StoreIntoDevice against a simulated unit and compares what the recording screen, the serial
 * link, the port file and the unit's records hold afterwards. A confirmed store passes through the
 * version check, the question, the download of 24 records, the read-back into the Yellow Area and
 * the verify, and the tests break that chain at different points. Faults come from the simulated
 * device, from queued port-opening results or from hooks that fire on a sent record or a message.
 * state.ReadAfterStore outlives a single call, so some tests run a store and then further reads or
 * stores on the same fixture.
 */
#include "commands/store_into_device.h"

#include "command_fixture.h"
#include "commands/read_from_device.h"
#include "model/defaults.h"

namespace dialset::test {
namespace {

const std::string kTitle = "Store into Device";
// The screen records a question with the prefix "ask:" and a plain message with "message:", each
// followed by the window title, a bar and the prompt. Comparisons are on the whole string, so
// blanks and spelling count.
const std::string kQuestion =
    "ask:Store into Device|  STORE in DEVICE !  Device Soft Version Is Correct !  ";
const std::string kSucceeded = "message:Verify|  VERIFY SUCEEDED !  ";
const std::string kFailed = "message:Verify|  VERIFY FAILED !  ";
const std::string kNotUploaded =
    "message:Store into Device|  Device Soft Version Couldn't be UpLoaded !!   ";

// Adds the store window's title. Messages of the verify and of the read-back carry other titles
// and are written out in full where they are expected.
std::string Message(const std::string& prompt) {
  return "message:" + kTitle + "|" + prompt;
}

class StoreTest : public CommandTest {
 protected:
  // Runs before the test body, so a test edits an already prepared Green Area and must do so
  // before Store().
  StoreTest() { screen.green = PreparedGreenArea(); }

  // Builds a new context per call. What one store leaves for the next action therefore travels
  // through the fixture, as state.ReadAfterStore does.
  void Store() {
    RecordedContext c = Context();
    StoreIntoDevice(c);
  }
  void Read() {
    RecordedContext c = Context();
    ReadFromDevice(c);
  }

  sim::DeviceRecords Packed(const UnitConfiguration& green) const {
    ParameterList list;
    PackParameterList(green, list);
    sim::DeviceRecords records;
    // Cells of a ParameterList count from 1, while the device's records count from 0: records[0]
    // is list[1] and records[23] is list[24].
    for (int n = 0; n < 24; ++n) records[n] = list[n + 1];
    return records;
  }

  // The statuses up to the arrival of the version. The caller appends what follows, which depends
  // on the outcome.
  static std::vector<std::string> VersionStatuses() {
    return {"Trying to Connect (Device Soft Version UpLoading) !",
            "Uploading Device Soft Version.. ", "UpLoading Device Soft Version    "};
  }
};

TEST_F(StoreTest, AConfirmedStoreDownloadsReadsBackAndVerifies) {
  host.SetPollTick();
  Store();

  EXPECT_EQ(screen.Messages(), (std::vector<std::string>{kQuestion, kSucceeded}));
  EXPECT_EQ(device->Records(), Packed(screen.green));
  // The Yellow Area is filled from the read-back, so it must equal the unpacked form of the
  // records that were sent.
  EXPECT_EQ(screen.yellow, YellowOf(Packed(screen.green)));
  std::vector<std::string> expected = VersionStatuses();
  expected.push_back("Correct Device Soft Version!!              ");
  expected.push_back("Downloading Data");
  for (int n = 1; n <= 24; ++n)
    expected.push_back("Downloading Parameter Nr = " + std::to_string(n));
  // An empty status ends the download before the read-back starts with its own statuses, and
  // another one ends the read-back.
  expected.push_back("");
  for (const auto& s : UploadStatuses()) expected.push_back(s);
  expected.push_back("");
  EXPECT_EQ(screen.Statuses(), expected);
  EXPECT_EQ(PortFile(), "1\r\n");
  // The read-back uses up the flag, so a later read fetches the version again.
  EXPECT_FALSE(state.ReadAfterStore);
  // "?^" asks for the version and "?<" opens the download. Nothing else may be sent between the
  // two.
  EXPECT_EQ(Sent().substr(0, 4), "?^?<");
  EXPECT_EQ(screen.deviceSoftVersion, "Version 24.2");
  ExpectAtRest();
}

TEST_F(StoreTest, AFailedCheckEndsBeforeAnythingElse) {
  screen.green.Source(CallSource::CallButt).Redial1 = "y";
  Store();
  // The whole event list is compared, not just the messages: a failed check must leave no status
  // and no question behind, and the port is never opened.
  EXPECT_EQ(screen.events, std::vector<std::string>{"message:Verify|  FAILURE  in :    " +
                                                    std::string(" CallButt -- Redial1 ")});
  EXPECT_EQ(memoryLink->openCount, 0);
  EXPECT_EQ(PortFile(), "<none>");
}

TEST_F(StoreTest, ComSelectEndsAsAVersionFailure) {
  // Index 0 of the port list stands for no port chosen. The store then ends in the version phase,
  // and no port file is written.
  screen.portListIndex = 0;
  Store();
  EXPECT_EQ(screen.Messages(),
            (std::vector<std::string>{Message("  Select COM PORT !  "), kNotUploaded}));
  EXPECT_EQ(screen.Statuses(),
            (std::vector<std::string>{"Trying to Connect (Device Soft Version UpLoading) !",
                                      "Device Soft Version --> NOT UPLoaded !!      ", "", ""}));
  EXPECT_EQ(PortFile(), "<none>");
  ExpectAtRest();
}

TEST_F(StoreTest, AnInvalidPortIsReportedThenTheVersionFailure) {
  // Queued results are handed to the openings of the port in order, so this one meets the opening
  // for the version.
  memoryLink->openResults.push_back(OpenResult::InvalidPort);
  memoryLink->openFailureDetail = "COM1 is /dev/ttyS0: no such device";
  Store();
  EXPECT_EQ(screen.Messages(),
            (std::vector<std::string>{Message("  Invalid COM Port Number !  "), kNotUploaded}));
  EXPECT_EQ(screen.details, std::vector<std::string>{"COM1 is /dev/ttyS0: no such device"});
  // The chosen port number is written to the file even though the opening fails, unlike the case
  // where no port is selected.
  EXPECT_EQ(PortFile(), "1\r\n");
  ExpectAtRest();
}

// The port stays closed without a message of its own; the version failure
// that follows tells why underneath its prompt.
TEST_F(StoreTest, APortHeldElsewhereEndsAsAVersionFailureThatSaysWhy) {
  memoryLink->openResults.push_back(OpenResult::AlreadyOpen);
  memoryLink->openFailureDetail = "COM1 is /dev/ttyUSB0: busy: held by another program";
  Store();
  EXPECT_EQ(screen.Messages(), std::vector<std::string>{kNotUploaded});
  EXPECT_EQ(screen.details,
            std::vector<std::string>{"COM1 is /dev/ttyUSB0: busy: held by another program"});
  ExpectAtRest();
}

// A fault during the version phase and the prompt it must produce, without the title that
// Message() adds.
struct VersionFaultCase {
  sim::Fault fault;
  const char* message;
};

class StoreVersionFaultTest : public StoreTest,
                              public ::testing::WithParamInterface<VersionFaultCase> {};

TEST_P(StoreVersionFaultTest, EndsWithItsMessageThenTheVersionFailure) {
  Attach(Options(GetParam().fault));
  // Must follow Attach(), which puts another device in place: a snapshot taken earlier would
  // describe the wrong one.
  const auto recordsBefore = device->Records();
  Store();
  EXPECT_EQ(screen.Messages(),
            (std::vector<std::string>{Message(GetParam().message), kNotUploaded}));
  EXPECT_EQ(device->Records(), recordsBefore);
  // Time here is the simulated host's clock. The bound leaves 0.2 seconds above the limit for the
  // last step of the wait.
  EXPECT_LE(host.Now(), 5.2) << "the store's limit is 5 seconds";
  ExpectAtRest();
}

// The two prompts differ only inside the brackets, "Device Soft Version" against "Dev Soft
// Version", so a mix-up between the two waits shows up as a failed case.
INSTANTIATE_TEST_SUITE_P(
    Faults, StoreVersionFaultTest,
    ::testing::Values(
        VersionFaultCase{sim::Fault::Silent,
                         "  TIMEOUT! Check Serial Connection! (Device Soft Version)   "},
        VersionFaultCase{sim::Fault::NoVersionMarker,
                         "  TIMEOUT! Check Serial Connection! (Dev Soft Version)   "}));

TEST_F(StoreTest, AnotherVersionSendsNothing) {
  sim::DeviceOptions options = Options();
  options.version = "Version 24.1";
  Attach(options);
  Store();
  // The version did arrive, so the general version failure must not follow this message, and the
  // version read is still shown on the screen.
  EXPECT_EQ(screen.Messages(),
            std::vector<std::string>{Message("  NOT COMPATIBLE Device Soft Version !   ")});
  EXPECT_EQ(screen.deviceSoftVersion, "Version 24.1");
  // The download opens with "?<", so the absence of '<' proves that no record transfer was even
  // requested.
  EXPECT_EQ(Sent().find('<'), std::string::npos);
  EXPECT_FALSE(state.ReadAfterStore);
  ExpectAtRest();
}

TEST_F(StoreTest, AnswerNoSendsNothingAndTheNextReadSkipsItsVersion) {
  screen.answers = {false};
  const auto recordsBefore = device->Records();
  Store();
  EXPECT_EQ(screen.Messages(), std::vector<std::string>{kQuestion});
  EXPECT_EQ(device->Records(), recordsBefore);
  EXPECT_EQ(Sent(), "?^");
  // The flag is raised before the question and a refusal leaves it set, so the next read relies on
  // the version this store has already checked.
  EXPECT_TRUE(state.ReadAfterStore);
  ExpectAtRest();

  screen.events.clear();
  // If the read did look at the list, the port file checked below would no longer hold port 1.
  screen.portListIndex = 2;  // not read by the read that follows
  Read();
  EXPECT_EQ(screen.Statuses(), UploadStatuses());
  // Sent() keeps growing over the test: the store added "?^" and this read added just "?>", with
  // no version request between them.
  EXPECT_EQ(Sent(), "?^?>");
  EXPECT_EQ(PortFile(), "1\r\n");

  // The first read has cleared the flag. The second one must ask for the version itself, which
  // adds "?^?>" to what was sent.
  screen.events.clear();
  screen.portListIndex = 1;
  Read();
  EXPECT_EQ(screen.Statuses().front(), "Trying to Connect (Device Soft Version Read-Button) !");
  EXPECT_EQ(Sent(), "?^?>?^?>");
}

TEST_F(StoreTest, ADownloadTimeOutSkipsTheReadBackAndTheNextStoreRunsNormally) {
  // The unit stops partway through the 24 records, so it is left with an incomplete set and there
  // is nothing worth reading back.
  Attach(Options(sim::Fault::StopAfter, 12));
  Store();
  EXPECT_EQ(
      screen.Messages(),
      (std::vector<std::string>{
          kQuestion, Message("  TIMEOUT!   Check Serial Connection ! (Waiting for Ready ...)  ")}));
  EXPECT_EQ(Sent().find('>'), std::string::npos) << "no read-back";
  ExpectAtRest();

  // The events are cleared so that the messages below belong to the second store alone. It must
  // ask its question again and leave no trace of the broken download.
  Attach(Options());
  screen.events.clear();
  Store();
  EXPECT_EQ(screen.Messages(), (std::vector<std::string>{kQuestion, kSucceeded}));
  EXPECT_EQ(device->Records(), Packed(screen.green));
  ExpectAtRest();
}

// Ends with the same prompt as a download that stops halfway, because both run out of time while
// waiting for the unit to be ready.
TEST_F(StoreTest, ADeviceNeverReadyForTheDownload) {
  Attach(Options(sim::Fault::NeverReady));
  Store();
  EXPECT_EQ(
      screen.Messages(),
      (std::vector<std::string>{
          kQuestion, Message("  TIMEOUT!   Check Serial Connection ! (Waiting for Ready ...)  ")}));
  ExpectAtRest();
}

TEST_F(StoreTest, AValueTheUnitReadsBackOtherwiseFailsVerifyOnThatField) {
  // The unit keeps the blank inside the number, but gives the number back cut
  // at it: Verify compares the read-back with the configuration sent.
  screen.green.Source(CallSource::BedButt).PhNr2 = "555 1";
  const UnitConfiguration stored = screen.green;
  Store();
  EXPECT_EQ(device->Records(), Packed(stored)) << "the device holds the packed values";
  EXPECT_EQ(screen.Messages(),
            (std::vector<std::string>{
                kQuestion, "message:Verify|  FAILURE  in :    BedButt -- PhNr2", kFailed}));
  ExpectAtRest();
}

TEST_F(StoreTest, AGreenEditDuringTheDownloadChangesNeitherWhatIsSentNorWhatIsProved) {
  // The request was made when STORE was clicked: an edit of the window's
  // Green Area meanwhile is the next store's business.
  const UnitConfiguration stored = screen.green;
  // Fires while the fifth record, index 4, goes out. Comparing against the saved copy matters:
  // packing screen.green here would give different bytes once the edit has been made.
  memoryLink->onSend = [&](const std::string& bytes) {
    if (bytes == Packed(stored)[4]) screen.green.Source(CallSource::BedButt).PhNr2 = "555";
  };
  // Keeps its own context instead of calling Store(), because the result is examined after the
  // call.
  RecordedContext c = Context();
  StoreIntoDevice(c);
  const sim::DeviceRecords held = device->Records();
  EXPECT_EQ(held, Packed(stored));
  EXPECT_EQ(c.result.outcome, DeviceOutcome::Done);
  EXPECT_EQ(c.result.verdict, (VerifyVerdict{true, {}}));
  EXPECT_EQ(c.result.recordsSent, std::vector<std::string>(held.begin(), held.end()));
  EXPECT_EQ(c.result.recordsReceived, c.result.recordsSent);
  EXPECT_EQ(screen.Messages(), (std::vector<std::string>{kQuestion, kSucceeded}));
  EXPECT_EQ(screen.yellow, YellowOf(Packed(stored)));
  ExpectAtRest();
}

TEST_F(StoreTest, AReadBackThatTimesOutIsNeverProvedByAnEarlierRead) {
  // The Yellow Area already shows what the Green Area holds: comparing it
  // after a failed read-back would report a success nobody has seen.
  screen.yellow = YellowOf(Packed(screen.green));
  // Mutes the unit once the last record, index 23, goes out, so the download completes and the
  // read-back gets no answer. The hook matches by content: an earlier record with the same bytes
  // would trigger it too soon.
  memoryLink->onSend = [&](const std::string& bytes) {
    if (bytes == Packed(screen.green)[23]) link->muted = true;
  };
  Store();
  // No field is named before the failed verdict, since nothing was compared.
  EXPECT_EQ(
      screen.Messages(),
      (std::vector<std::string>{
          kQuestion,
          "message:Read from Device|  TIMEOUT! Check Serial Connection! (Device Soft Version)    ",
          kFailed}));
  ExpectAtRest();
}

TEST_F(StoreTest, AnInvalidPortAtTheReadBackEndsAsAVersionFailure) {
  // The result is queued during the last record so that it meets the read-back's opening. Queued
  // before Store(), it would hit the version phase instead.
  memoryLink->onSend = [&](const std::string& bytes) {
    if (bytes == Packed(screen.green)[23])
      memoryLink->openResults.push_back(OpenResult::InvalidPort);
  };
  Store();
  EXPECT_EQ(screen.Messages(),
            (std::vector<std::string>{kQuestion, Message("  Invalid COM Port Number !  "),
                                      kNotUploaded}));
  ExpectAtRest();
}

TEST_F(StoreTest, APortLostBeforeTheDownloadEndsAsAVersionFailure) {
  // Drops the line while the question is on the screen. The first opening, for the version,
  // succeeds, and the attempt to open again for the download takes the queued Failed.
  screen.onMessage = [&](const std::string& prompt, const std::string&) {
    if (prompt.find("STORE in DEVICE") != std::string::npos) memoryLink->HangUp();
  };
  memoryLink->openResults = {OpenResult::Ok, OpenResult::Failed};
  Store();
  EXPECT_EQ(screen.Messages(), (std::vector<std::string>{kQuestion, kNotUploaded}));
  ExpectAtRest();
}

}  // namespace
}  // namespace dialset::test

namespace dialset::test {
namespace {

// The indicators through a store, as RecordingScreen::IndicatorsShown tells them.
class StorePhaseTest : public StoreTest {
 protected:
  std::string Now() { return screen.IndicatorsShown(); }
  // Each phase once, in the order first seen.
  std::vector<std::string> seen;
  // Compares with the last entry only, so repeated samples of one phase collapse, while a pattern
  // that came back after another would be listed again.
  void Sample() {
    if (seen.empty() || seen.back() != Now()) seen.push_back(Now());
  }
};

TEST_F(StorePhaseTest, TheIndicatorsFollowTheDirectionOfEachPhase) {
  host.onTick = [this] { Sample(); };
  screen.onStatus = [this] { Sample(); };
  // Starting values that the expectations below reject, so the test also fails if the question is
  // never asked.
  int storeDotIndexAtQuestion = -1;
  bool readAfterStoreAtQuestion = false;
  screen.onMessage = [&](const std::string& prompt, const std::string&) {
    if (prompt.find("STORE in DEVICE") == std::string::npos) return;
    storeDotIndexAtQuestion = screen.flags.StoreDotIndex;
    readAfterStoreAtQuestion = state.ReadAfterStore;
    Sample();
  };
  // A leftover position from an earlier run: the store must have set it back to 0 by the time it
  // asks.
  screen.flags.StoreDotIndex = 5;
  Store();

  // While a read runs, its dots are shown one at a time by the running
  // light, so the row as a whole stays hidden during the read-back.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "0000 1010",  // the yellow side is shown
                      "1000 1010",  // reaching the device for its version
                      "1100 1010",  // the version flows in
                      "0000 0101",  // the version is correct: the question
                      "0010 0101",  // waiting for the device to take records
                      "0011 0101",  // records flow out, then the pause after the last
                      "0000 1000",  // the read-back begins
                      "1000 1000",  // reaching the device for its records
                      "1100 1000",  // records flow in
                      "0000 1111",  // the read-back's end
                  }));
  EXPECT_EQ(storeDotIndexAtQuestion, 0);
  EXPECT_TRUE(readAfterStoreAtQuestion);
  ExpectAtRest();
}

}  // namespace
}  // namespace dialset::test
