// The protocol on a PC that is busy for a moment (a stopped process, a disk,
// a loaded desktop): everything the unit sent meanwhile is still its answer.
#include <random>

#include "protocol_fixture.h"

namespace dialset::test {
namespace {

class BusyPcTest : public ProtocolTest {
 protected:
  // Paced at 9600 baud, so that a stall can fall between any two characters.
  static sim::DeviceOptions Paced() {
    sim::DeviceOptions options = Options();
    options.baudPace = true;
    return options;
  }

  void Fresh() {
    host = SimHost();
    screen = RecordingScreen();
    list = ParameterList();
  }

  void ExpectAllRecordsUploaded() {
    for (int n = 1; n <= kRecordCount; ++n) EXPECT_EQ(list[n], device->Records()[n - 1]) << n;
  }
};

TEST_F(BusyPcTest, AnUploadKeepsEveryRecordThatArrivedWhileThePcWasStalled) {
  // Stalls between any two characters taken, of one and of three tick
  // intervals, at moments chosen by a seeded generator so a failure repeats.
  std::mt19937 random(20261213);
  for (double stall : {0.1, 0.3}) {
    for (int run = 0; run < 12; ++run) {
      const int stallAfterTake = std::uniform_int_distribution<int>(1, 560)(random);
      SCOPED_TRACE(testing::Message() << stall << " s after take " << stallAfterTake);
      Fresh();
      Connect(Paced());
      int takes = 0;
      link->onTake = [&](const std::string&) {
        if (++takes == stallAfterTake) host.Stall(stall);
      };
      LinkContext c = Context();

      EXPECT_EQ(UploadParameterList(c), UploadResult::Complete);
      ExpectAllRecordsUploaded();
    }
  }
}

TEST_F(BusyPcTest, AnUploadFoundWhollyWaitingAfterAStallIsComplete) {
  // The PC sends ">" and is stalled until the unit has sent everything.
  Connect(Paced());
  link->onSend = [&](const std::string& bytes) {
    if (bytes == ">") host.Stall(2.0);
  };
  LinkContext c = Context();
  EXPECT_EQ(UploadParameterList(c), UploadResult::Complete);
  ExpectAllRecordsUploaded();
  EXPECT_EQ(screen.Statuses().back(), "Uploading Parameter Nr = 24");
}

// The in-memory link with one stray character put into what is taken, as
// line noise would.
class NoisyLink : public SerialLink {
 public:
  NoisyLink(MemoryLink& inner, size_t noiseAt) : inner_(inner), noiseAt_(noiseAt) {}

  OpenResult Open(int port) override { return inner_.Open(port); }
  void Close() override { inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  void Send(std::string_view bytes) override { inner_.Send(bytes); }
  int ReceivedCount() override { return inner_.ReceivedCount(); }
  void DiscardInput() override { inner_.DiscardInput(); }
  std::string TakeInput() override {
    std::string taken = inner_.TakeInput();
    if (taken_ <= noiseAt_ && noiseAt_ < taken_ + taken.size())
      taken.insert(noiseAt_ - taken_, "#");
    taken_ += taken.size();
    return taken;
  }

 private:
  MemoryLink& inner_;
  size_t noiseAt_;
  size_t taken_ = 0;
};

TEST_F(BusyPcTest, ANoisyRecordShiftsWhatFollowsAndTheMarkerCheckCatchesIt) {
  // A stray character inside record 5: the records after it no longer fall
  // on their places, and the 25th piece is not the end marker.
  Connect();
  NoisyLink noisy(*link, 4 * kRecordLength + 10);
  LinkContext c = shown.Context(noisy, host, list);
  EXPECT_EQ(UploadParameterList(c), UploadResult::OutOfOrder);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(list[n], device->Records()[n - 1]) << n;
  EXPECT_NE(list[5], device->Records()[4]);
}

TEST_F(BusyPcTest, TheVersionAnswerSurvivesAStallAcrossOrBetweenRecordAndMarker) {
  for (bool paced : {false, true}) {
    for (bool afterRecord : {false, true}) {
      SCOPED_TRACE(testing::Message() << (paced ? "paced" : "in pieces") << ", stalled "
                                      << (afterRecord ? "after the record" : "after \"^\""));
      Fresh();
      Connect(paced ? Paced() : Options());
      link->onSend = [&](const std::string& bytes) {
        if (bytes == "^" && !afterRecord) host.Stall(0.1);
      };
      bool recordTaken = false;
      link->onTake = [&](const std::string&) {
        if (afterRecord && !recordTaken && link->ReceivedCount() == 0) {
          recordTaken = true;
          host.Stall(0.1);
        }
      };
      LinkContext c = Context();
      const VersionAnswer answer = ReadDeviceVersion(c, 5, "reading the version");
      EXPECT_EQ(answer.result, VersionResult::Received);
      EXPECT_EQ(answer.text, "Version 24.2");
      EXPECT_EQ(list[60], "Version 24.2");
    }
  }
}

TEST_F(BusyPcTest, AStallThatEndsInsideTheVersionMarkerStillFindsTheWholeAnswer) {
  // Stalled from "^" for 30 to 100 ms at 9600 baud: the PC's first look
  // finds the record and any part of the marker behind it.
  for (int stall = 30; stall <= 100; stall += 2) {
    SCOPED_TRACE(testing::Message() << stall << " ms");
    Fresh();
    Connect(Paced());
    link->onSend = [&](const std::string& bytes) {
      if (bytes == "^") host.Stall(stall / 1000.0);
    };
    LinkContext c = Context();
    const VersionAnswer answer = ReadDeviceVersion(c, 5, "reading the version");
    EXPECT_EQ(answer.result, VersionResult::Received);
    EXPECT_EQ(list[60], "Version 24.2");
  }
}

TEST_F(BusyPcTest, AMarkerThatCameInTimeCountsAlsoWhenThePcLooksLate) {
  // The marker comes 4 s after "^", within the 5 s limit; the PC, busy
  // from the moment it took the record, looks only at 5.5 s.
  sim::DeviceOptions options = Options();
  options.gapSeconds = 2;
  Connect(options);
  bool stalled = false;
  link->onTake = [&](const std::string&) {
    if (!stalled) {
      stalled = true;
      host.Stall(3.5);
    }
  };
  LinkContext c = Context();
  const VersionAnswer answer = ReadDeviceVersion(c, 5, "reading the version");
  EXPECT_EQ(answer.result, VersionResult::Received);
  EXPECT_EQ(answer.text, "Version 24.2");
}

TEST_F(BusyPcTest, ADownloadKeepsTheReadyMarkThatCameWhileThePcWasStalled) {
  for (int record : {1, 7, 23}) {
    SCOPED_TRACE(record);
    Fresh();
    for (int n = 1; n <= kRecordCount; ++n) {
      list[n] = "stored " + std::to_string(n);
      list[n].resize(kRecordLength, '.');
    }
    Connect(Paced());
    host.SetPollTick();
    int recordsSent = 0;
    link->onSend = [&](const std::string& bytes) {
      if (bytes.size() == size_t(kRecordLength) && ++recordsSent == record) host.Stall(0.1);
    };
    LinkContext c = Context();
    EXPECT_EQ(DownloadParameterList(c), DownloadResult::Completed);
    EXPECT_TRUE(screen.Messages().empty());
    for (int n = 1; n <= kRecordCount; ++n) EXPECT_EQ(device->Records()[n - 1], list[n]) << n;
  }
}

// A unit that takes longer than a tick to answer "?" is polled twice and
// answers both; the second "!" comes after the first was taken. It must not
// be taken for the start of the answer to the request that follows, nor for
// the unit's ready mark before the first download record.
TEST_F(BusyPcTest, TheAnswerToASecondPollIsNotTakenForPartOfTheNextAnswer) {
  enum class Request { Version, Upload, Download };
  for (Request request : {Request::Version, Request::Upload, Request::Download}) {
    SCOPED_TRACE(static_cast<int>(request));
    Fresh();
    for (int n = 1; n <= kRecordCount; ++n) {
      list[n] = "stored " + std::to_string(n);
      list[n].resize(kRecordLength, '.');
    }
    sim::DeviceOptions options = Paced();
    options.answerSeconds = 0.15;
    Connect(options);
    host.SetPollTick();
    LinkContext c = Context();
    switch (request) {
      case Request::Version: {
        ASSERT_EQ(WaitForReady(c, 10), ReadyResult::Ready);
        const VersionAnswer answer = ReadDeviceVersion(c, 5, "reading the version");
        EXPECT_EQ(answer.result, VersionResult::Received);
        EXPECT_EQ(answer.text, "Version 24.2");
        break;
      }
      case Request::Upload:
        ASSERT_EQ(WaitForReady(c, 10), ReadyResult::Ready);
        EXPECT_EQ(UploadParameterList(c), UploadResult::Complete);
        ExpectAllRecordsUploaded();
        break;
      case Request::Download:
        EXPECT_EQ(DownloadParameterList(c), DownloadResult::Completed);
        for (int n = 1; n <= kRecordCount; ++n) EXPECT_EQ(device->Records()[n - 1], list[n]) << n;
        break;
    }
    EXPECT_EQ(TimesSent("?").size(), 2u) << "the unit was polled twice";
  }
}

}  // namespace
}  // namespace dialset::test
