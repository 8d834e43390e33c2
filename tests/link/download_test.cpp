/*
 * Runs the whole download against a simulated device on a simulated clock and checks what was
 * sent, when, and what the screen showed. The sequence under test is "?" until the device answers
 * "!", then "<", then 24 records, each after its own mark, and a second of pause before the port
 * closes. Faults set through Connect, or a port closed from a hook or a scheduled event, break
 * that sequence at a chosen point. Hooks on the host, link and screen record states that are gone
 * again once the download returns.
 */
#include "protocol_fixture.h"

namespace dialset::test {
namespace {

const std::string kNotReady = "  TIMEOUT !       Check Serial Connection !  ";
const std::string kRecordTimeout =
    "  TIMEOUT!   Check Serial Connection ! (Waiting for Ready ...)  ";
const std::string kTitle = "Store into Device";

class DownloadTest : public ProtocolTest {
 protected:
  void SetUp() override {
    // 24 distinct records of 24 characters, as a pack leaves them.
    for (int n = 1; n <= kRecordCount; ++n) {
      list[n] = "record " + std::to_string(n);
      // Odd records are filled up with blanks and even ones with dots: record 1 ends in 16 blanks,
      // record 12 in 15 dots. A download that trimmed blanks would therefore fail the comparisons.
      list[n].resize(kRecordLength, n % 2 ? ' ' : '.');
    }
    // The port and flags are noted while the message is shown. After the download returns they
    // look the same whether they were reset before the message or after it.
    screen.onMessage = [this](const std::string&, const std::string&) {
      messageAt = host.Now();
      portOpenAtMessage = link->IsOpen();
      flagsAtMessage = screen.flags;
    };
    // Sampled on the ticks because the flag is down again when the download returns. A test that
    // sets its own onTick replaces this, and busySeen then stays false.
    host.onTick = [this] { busySeen = busySeen || screen.flags.DownloadBusy; };
  }

  // Picks the records out by their length, which leaves out the single characters "?" and "<".
  std::vector<std::string> RecordsSent() const {
    std::vector<std::string> records;
    for (const auto& piece : link->sent)
      if (piece.bytes.size() == size_t(kRecordLength)) records.push_back(piece.bytes);
    return records;
  }

  void ExpectEndState() {
    EXPECT_FALSE(link->IsOpen());
    EXPECT_TRUE(screen.flags.AllLowered());
    EXPECT_EQ(screen.status, "");
  }

  double messageAt = -1;
  // Starts as true so that a check for a closed port also fails when no message came at all.
  bool portOpenAtMessage = true;
  IndicatorFlags flagsAtMessage;
  bool busySeen = false;
};

TEST_F(DownloadTest, EachRecordGoesAfterALoneMarkThenASecondOfPause) {
  Connect();
  host.SetPollTick();
  std::vector<std::pair<double, bool>> portOpen;
  host.onTick = [&] { portOpen.push_back({host.Now(), link->IsOpen()}); };
  LinkContext c = Context();

  EXPECT_EQ(DownloadParameterList(c), DownloadResult::Completed);

  // "?" at once, "<" on its answer, then every record on its own "!".
  std::string expectedBytes = "?<";
  for (int n = 1; n <= kRecordCount; ++n) expectedBytes += list[n];
  EXPECT_EQ(link->SentBytes(), expectedBytes);
  EXPECT_EQ(link->sent.size(), 26u) << "each record in one piece";
  const double lastRecordAt = link->sent.back().at;
  // Piece 0 is "?" and piece 1 is "<", so k = 2 is record 1 and k = 25 is record 24. The device
  // counts its records from 0 and the list from 1, hence the n - 1 below.
  for (size_t k = 2; k < link->sent.size(); ++k)
    EXPECT_NEAR(link->sent[k].at - link->sent[k - 1].at, kGap, 1e-9) << "record " << k - 1;
  EXPECT_EQ(device->Records()[23], list[24]);
  for (int n = 1; n <= kRecordCount; ++n) EXPECT_EQ(device->Records()[n - 1], list[n]);

  // The port stays open for one second after the last record, then closes.
  for (const auto& [at, open] : portOpen) {
    if (at > lastRecordAt && at < lastRecordAt + 1.0) {
      EXPECT_TRUE(open) << at;
    }
  }
  EXPECT_GE(host.Now(), lastRecordAt + 1.0);
  // The end of the pause may be noticed up to one tick of 0.1 s late.
  EXPECT_LT(host.Now(), lastRecordAt + 1.1 + 1e-9);

  std::vector<std::string> expected{"Downloading Data"};
  for (int n = 1; n <= kRecordCount; ++n)
    expected.push_back("Downloading Parameter Nr = " + std::to_string(n));
  expected.push_back("");
  EXPECT_EQ(screen.Statuses(), expected);
  EXPECT_TRUE(screen.Messages().empty());
  ExpectEndState();
}

TEST_F(DownloadTest, FlagsFollowThePhases) {
  Connect();
  bool streamingBeforeRequest = false, streamingAfterRequest = false;
  link->onSend = [&](const std::string& bytes) {
    if (bytes == "?") streamingBeforeRequest = screen.flags.DownloadStreaming;
    // Each record overwrites the value, so the one checked at the end belongs to record 24.
    if (bytes.size() == size_t(kRecordLength))
      streamingAfterRequest = screen.flags.DownloadStreaming;
  };
  LinkContext c = Context();
  EXPECT_EQ(DownloadParameterList(c), DownloadResult::Completed);
  EXPECT_TRUE(busySeen);
  EXPECT_FALSE(streamingBeforeRequest);
  EXPECT_TRUE(streamingAfterRequest);
  ExpectEndState();
}

TEST_F(DownloadTest, ASilentDeviceIsNotReady) {
  Connect(sim::Fault::Silent);
  host.SetPollTick();
  LinkContext c = Context();

  EXPECT_EQ(DownloadParameterList(c), DownloadResult::NotReady);

  // The raised tick sends the first "?" at 0 s and the others follow every 0.1 s. The fiftieth
  // goes at 4.9 s, and the limit ends the wait at 5.0 s.
  EXPECT_EQ(link->SentBytes(), std::string(50, '?'));
  EXPECT_DOUBLE_EQ(messageAt, 5.0);
  EXPECT_FALSE(portOpenAtMessage) << "closed before the message";
  EXPECT_TRUE(flagsAtMessage.AllLowered());
  EXPECT_EQ(screen.Messages(), std::vector<std::string>{"message:" + kTitle + "|" + kNotReady});
  ExpectEndState();
}

// Faults after "<": the record time-out message, records 1 to n-1 sent.
TEST_F(DownloadTest, NoMarkBeforeARecord) {
  struct Case {
    const char* name;
    sim::Fault fault;
    int arg;
    int recordsSent;
    double messageAfterLastSend;  // seconds from the last piece sent to the message, at
                                  // least; the wait notices at the next tick
  } cases[] = {
      {"never ready after \"<\"", sim::Fault::NeverReady, 0, 0, 5.0},
      {"stops after record 12", sim::Fault::StopAfter, 12, 12, 5.0},
      {"hangs up after record 12", sim::Fault::HangUp, 12, 12, kGap},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    host = SimHost();
    screen = RecordingScreen();
    // The new host and screen have no hooks, so SetUp must run again before the download;
    // otherwise messageAt would keep the value of the previous case. The new host also starts its
    // clock at 0 again.
    SetUp();
    Connect(k.fault, k.arg);
    host.SetPollTick();
    LinkContext c = Context();

    EXPECT_EQ(DownloadParameterList(c), DownloadResult::RecordTimedOut);

    const auto records = RecordsSent();
    ASSERT_EQ(records.size(), size_t(k.recordsSent));
    for (int n = 1; n <= k.recordsSent; ++n) EXPECT_EQ(records[n - 1], list[n]);
    // After a hang-up the wait ends with the port, not with the five-second limit, which is why
    // that row expects only kGap.
    const double delay = messageAt - link->sent.back().at;
    EXPECT_GE(delay, k.messageAfterLastSend - 1e-9);
    EXPECT_LT(delay, k.messageAfterLastSend + 0.1);
    EXPECT_FALSE(portOpenAtMessage);
    EXPECT_EQ(screen.Messages(),
              std::vector<std::string>{"message:" + kTitle + "|" + kRecordTimeout});
    // The last record's status stays up until the message, then clears.
    auto statuses = screen.Statuses();
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses.back(), "");
    // The entry before the final empty one is the status that stood while the wait ran out: with
    // 12 records sent it names number 12, not the 13th that was being waited for.
    EXPECT_EQ(statuses[statuses.size() - 2],
              k.recordsSent == 0 ? "Downloading Data"
                                 : "Downloading Parameter Nr = " + std::to_string(k.recordsSent));
    ExpectEndState();
  }
}

TEST_F(DownloadTest, TwoMarksTogetherAreDroppedAndALaterLoneMarkCounts) {
  Connect(sim::Fault::DoubleMarks, 3);
  LinkContext c = Context();
  EXPECT_EQ(DownloadParameterList(c), DownloadResult::Completed);
  const auto& sent = link->sent;
  // "?", "<", records 1 and 2 on one mark each, record 3 one gap later.
  ASSERT_EQ(sent.size(), 26u);
  // Pieces 3 and 4 are records 2 and 3. Only their distance is compared, since without a raised
  // tick the first "?" waits for the timer and shifts all the times alike.
  EXPECT_NEAR(sent[4].at - sent[3].at, 0.04, 1e-9);
  for (int n = 1; n <= kRecordCount; ++n) EXPECT_EQ(device->Records()[n - 1], list[n]);
}

TEST_F(DownloadTest, APortClosedDuringARecordWaitEndsWithTheRecordTimeout) {
  Connect(sim::Fault::StopAfter, 4);
  host.Schedule(2.0, [this] { link->Close(); });
  LinkContext c = Context();
  EXPECT_EQ(DownloadParameterList(c), DownloadResult::RecordTimedOut);
  // The message comes at the moment of the close, long before the five seconds of the record wait
  // are over.
  EXPECT_DOUBLE_EQ(messageAt, 2.0);
  EXPECT_EQ(RecordsSent().size(), 4u);
  EXPECT_EQ(screen.Messages(),
            std::vector<std::string>{"message:" + kTitle + "|" + kRecordTimeout});
  ExpectEndState();
}

TEST_F(DownloadTest, APortGoneRightAfterARecordIsAFailedStoreNotACompletedOne) {
  Connect();
  link->onSend = [this](const std::string& bytes) {
    // The records all differ, so this matches record 5 alone, and the port is gone before the wait
    // for the next mark.
    if (bytes == list[5]) link->HangUp();
  };
  LinkContext c = Context();
  EXPECT_EQ(DownloadParameterList(c), DownloadResult::RecordTimedOut);
  EXPECT_EQ(RecordsSent().size(), 5u);
  EXPECT_EQ(screen.Messages(),
            std::vector<std::string>{"message:" + kTitle + "|" + kRecordTimeout});
  ExpectEndState();
}

TEST_F(DownloadTest, APortClosedDuringThePollIsLostWithoutAMessage) {
  Connect(sim::Fault::Silent);
  host.Schedule(1.0, [this] { link->Close(); });
  LinkContext c = Context();
  // Unlike a port lost between records, one lost while still polling gives its own result and no
  // message; "<" has not been sent, so no download was begun on the device.
  EXPECT_EQ(DownloadParameterList(c), DownloadResult::PortLost);
  EXPECT_TRUE(screen.Messages().empty());
  EXPECT_FALSE(screen.flags.DownloadBusy);
  EXPECT_EQ(link->SentBytes().find('<'), std::string::npos);
}

TEST_F(DownloadTest, WaitForRecordReadyGivesUpAfterFiveSeconds) {
  Connect(sim::Fault::Silent);
  LinkContext c = Context();
  while (host.Now() < 0.5) host.LetEventsRun();  // start the wait between ticks
  EXPECT_FALSE(WaitForRecordReady(c));
  // The five seconds count from the call at 0.5 s, not from a tick or from the start of the clock.
  EXPECT_DOUBLE_EQ(host.Now(), 5.5);
  EXPECT_TRUE(link->SentBytes().empty()) << "no poll during a record wait";
}

}  // namespace
}  // namespace dialset::test
