/*
 * Runs UploadParameterList against the simulated device on simulated time, for full uploads and
 * for ones that break off. The list is filled with old texts first, so the records taken over can
 * be told from the cells left alone, and the screen's status texts show how far the upload got.
 */
#include "protocol_fixture.h"

namespace dialset::test {
namespace {

class UploadTest : public ProtocolTest {
 protected:
  void SetUp() override {
    // The list counts from 1, while the device's records count from 0.
    for (int n = 1; n <= kRecordCount; ++n) list[n] = "old " + std::to_string(n);
  }

  std::vector<std::string> ParameterStatuses(int first, int last) const {
    std::vector<std::string> texts;
    for (int n = first; n <= last; ++n)
      texts.push_back("Uploading Parameter Nr = " + std::to_string(n));
    return texts;
  }

  // How many cells the upload filled with the device's records.
  int CellsFromDevice() const {
    // Counts from the first cell and stops at the first that differs, so it gives the unbroken run
    // of records taken.
    int n = 0;
    while (n < kRecordCount && list[n + 1] == device->Records()[n]) ++n;
    return n;
  }
};

TEST_F(UploadTest, TakesAll24RecordsAndTheMarker) {
  for (bool baudPace : {false, true}) {
    SCOPED_TRACE(baudPace ? "characters paced at 9600 baud" : "records in one piece");
    // Both rounds share one fixture, so the clock, the screen and the list are put back by hand
    // before the new connection.
    host = SimHost();
    screen = RecordingScreen();
    SetUp();
    sim::DeviceOptions options = Options();
    options.baudPace = baudPace;
    Connect(options);
    LinkContext c = Context();

    EXPECT_EQ(UploadParameterList(c), UploadResult::Complete);

    EXPECT_EQ(link->SentBytes(), ">");
    EXPECT_EQ(CellsFromDevice(), 24);
    EXPECT_TRUE(screen.flags.UploadStreaming);
    std::vector<std::string> expected{"Uploading Data.."};
    // One text to start with and one per record make 25; the end marker adds none.
    for (const auto& s : ParameterStatuses(1, 24)) expected.push_back(s);
    EXPECT_EQ(screen.Statuses(), expected);
  }
}

TEST_F(UploadTest, FaultyAnswers) {
  struct Case {
    const char* name;
    sim::Fault fault;
    int arg;
    UploadResult result;
    int cellsFromDevice;
    double endsAt;  // seconds after ">"
  } cases[] = {
      {"the marker after 23 records", sim::Fault::EarlyEndMarker, 23, UploadResult::OutOfOrder, 23,
       24 * kGap},
      {"the marker as the first record", sim::Fault::EarlyEndMarker, 0, UploadResult::OutOfOrder, 0,
       kGap},
      {"a 25th record that is not the marker", sim::Fault::WrongEndMarker, 0,
       UploadResult::OutOfOrder, 24, 25 * kGap},
      {"a device that stops after 10 records", sim::Fault::StopAfter, 10, UploadResult::TimedOut,
       10, 10.1},
      {"all records, but 11 seconds in all", sim::Fault::TooSlow, 11, UploadResult::TimedOut, 22,
       10.1},
      {"a line that drops after 5 records", sim::Fault::HangUp, 5, UploadResult::PortClosed, 5,
       6 * kGap},
  };
  // The early marker ends after 23 records and the marker itself, 24 * 0.02 = 0.48 seconds. The
  // stopped and the slow device both end at 10.1, so the time limit covers the whole upload and
  // does not start again with each record.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    host = SimHost();
    screen = RecordingScreen();
    SetUp();
    Connect(k.fault, k.arg);
    LinkContext c = Context();

    EXPECT_EQ(UploadParameterList(c), k.result);

    EXPECT_NEAR(host.Now(), k.endsAt, 1e-9);
    EXPECT_EQ(CellsFromDevice(), k.cellsFromDevice);
    if (k.cellsFromDevice < 24) {
      // The first cell not reached keeps its text: after 23 records cell 24 still holds "old 24".
      // With all 24 taken there is no next cell to check.
      EXPECT_EQ(list[k.cellsFromDevice + 1], "old " + std::to_string(k.cellsFromDevice + 1));
    }
    const auto statuses = screen.Statuses();
    ASSERT_FALSE(statuses.empty());
    // The last text names the last record stored, not the one being waited for; with none stored
    // the opening text stays.
    EXPECT_EQ(statuses.back(), k.cellsFromDevice == 0
                                   ? "Uploading Data.."
                                   : ParameterStatuses(k.cellsFromDevice, k.cellsFromDevice)[0]);
    EXPECT_EQ(link->SentBytes(), ">") << "nothing is sent between records";
  }
}

TEST_F(UploadTest, AClosedPortEndsTheUploadBeforeAnyRecordIsAwaited) {
  Connect();
  link->Close();
  LinkContext c = Context();
  EXPECT_EQ(UploadParameterList(c), UploadResult::PortClosed);
  // The upload gives up without a single wait, not after running into the time limit.
  EXPECT_EQ(host.LetEventsRunCalls(), 0);
  EXPECT_EQ(CellsFromDevice(), 0);
}

}  // namespace
}  // namespace dialset::test
