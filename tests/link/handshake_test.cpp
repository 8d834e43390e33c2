#include "protocol_fixture.h"

namespace dialset::test {
namespace {

const std::string kRequestStatus = "Uploading Device Soft Version  (Read-Button)..";

using HandshakeTest = ProtocolTest;

TEST_F(HandshakeTest, ADeviceThatAnswersAtOnceGetsOnePollAndTheVersionRequestRightAfter) {
  Connect();
  host.SetPollTick();
  LinkContext c = Context();

  EXPECT_EQ(WaitForReady(c, 10), ReadyResult::Ready);
  EXPECT_FALSE(host.PollTick());
  const VersionAnswer answer = ReadDeviceVersion(c, 5, kRequestStatus);

  EXPECT_EQ(link->SentBytes(), "?^");
  EXPECT_EQ(TimesSent("?"), std::vector<double>{0.0});
  EXPECT_EQ(TimesSent("^"), std::vector<double>{kGap});
  EXPECT_EQ(answer.result, VersionResult::Received);
  EXPECT_EQ(answer.text, "Version 24.2");
}

TEST_F(HandshakeTest, WithoutARaisedTickTheFirstPollWaitsForTheTimer) {
  Connect();
  LinkContext c = Context();
  EXPECT_EQ(WaitForReady(c, 10), ReadyResult::Ready);
  EXPECT_EQ(TimesSent("?"), std::vector<double>{0.1});
}

TEST_F(HandshakeTest, ASilentDeviceIsPolledOncePerTickUntilTheLimit) {
  Connect(sim::Fault::Silent);
  host.SetPollTick();
  LinkContext c = Context();

  EXPECT_EQ(WaitForReady(c, 10), ReadyResult::TimedOut);

  const auto polls = TimesSent("?");
  ASSERT_EQ(polls.size(), 100u);
  for (size_t k = 0; k < polls.size(); ++k) EXPECT_NEAR(polls[k], k / 10.0, 1e-9) << k;
  EXPECT_EQ(link->SentBytes(), std::string(100, '?'));
  EXPECT_DOUBLE_EQ(host.Now(), 10.0);
  EXPECT_TRUE(link->IsOpen()) << "the caller closes the port and reports";
}

// The first "?" goes out at once on a raised tick, wherever the ticks fall;
// the polls after it keep to the ticks. A tick that comes too soon after the
// first is let go rather than waited out, since a "?" sent at the end of
// that interval would put every later one between two ticks, each a wake-up
// of its own. The wait ends at its limit, not at the tick after it.
TEST_F(HandshakeTest, ASilentDeviceIsPolledOnTheTicksWhereverTheyFall) {
  struct Case {
    double firstTick;     // after the first "?"
    double secondPollAt;  // the first tick that is a whole interval on
  } cases[] = {
      {0.03, 0.13},
      {0.07, 0.17},
      {0.0985, 0.0985},  // a tick a hair early still counts as the interval
      {0.0965, 0.1965},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "first tick at " << k.firstTick << " s");
    host = SimHost();
    host.tickPhase = k.firstTick - 0.1;
    Connect(sim::Fault::Silent);
    host.SetPollTick();
    LinkContext c = Context();

    EXPECT_EQ(WaitForReady(c, 2), ReadyResult::TimedOut);

    const auto polls = TimesSent("?");
    ASSERT_GE(polls.size(), 3u);
    EXPECT_DOUBLE_EQ(polls[0], 0.0);
    EXPECT_NEAR(polls[1], k.secondPollAt, 1e-9);
    for (size_t n = 2; n < polls.size(); ++n)
      EXPECT_NEAR(polls[n] - polls[n - 1], 0.1, 1e-9) << "poll " << n << " is on the next tick";
    EXPECT_GT(polls.back(), 2 - 0.1) << "and the polls go on to the end";
    EXPECT_DOUBLE_EQ(host.Now(), 2.0);
  }
}

// A tick raised before the wait sends the first "?" at once; the next tick
// may come at any moment after it. However soon, no second "?" goes out
// within a tick interval, so a unit that takes its time to answer is asked
// once and its one "!" is not followed by another that would run into the
// version record.
TEST_F(HandshakeTest, AUnitSlowToAnswerIsPolledOnceAndItsVersionComesClean) {
  for (double answer : {0.005, 0.03, 0.09}) {
    for (int phase = 0; phase < 20; ++phase) {
      SCOPED_TRACE(testing::Message() << "answer " << answer << " s, tick phase " << phase);
      host = SimHost();
      host.tickPhase = phase * 0.005 - 0.1;  // the first tick at phase * 5 ms
      screen = RecordingScreen();
      list = ParameterList();
      sim::DeviceOptions options = Options();
      options.answerSeconds = answer;
      options.baudPace = true;
      Connect(options);
      host.SetPollTick();
      LinkContext c = Context();

      ASSERT_EQ(WaitForReady(c, 10), ReadyResult::Ready);
      const VersionAnswer version = ReadDeviceVersion(c, 5, kRequestStatus);

      EXPECT_EQ(link->SentBytes(), "?^");
      EXPECT_EQ(version.result, VersionResult::Received);
      EXPECT_EQ(screen.deviceSoftVersion, "Version 24.2");
    }
  }
}

TEST_F(HandshakeTest, APollKeepsAWholeIntervalFromTheLastOneAlsoInTheNextWait) {
  // The unit answers in 30 ms; a tick comes 20 ms after the first "?" and
  // another wait begins at once after the "!" with a raised tick.
  sim::DeviceOptions options = Options();
  options.answerSeconds = 0.03;
  Connect(options);
  host.tickPhase = 0.02 - 0.1;
  host.SetPollTick();
  LinkContext c = Context();
  ASSERT_EQ(WaitForReady(c, 10), ReadyResult::Ready);
  host.SetPollTick();
  ASSERT_EQ(WaitForReady(c, 10), ReadyResult::Ready);

  const auto polls = TimesSent("?");
  ASSERT_EQ(polls.size(), 2u);
  EXPECT_DOUBLE_EQ(polls[0], 0.0);
  EXPECT_NEAR(polls[1], 0.1, 1e-6);
}

// Only a lone "!" is an answer; whatever else arrives is dropped and the
// poll goes on.
TEST_F(HandshakeTest, OnlyALoneMarkIsAnAnswer) {
  struct Case {
    const char* name;
    sim::Fault fault;
    int polls;  // "?" sent before the answer that counts
  } cases[] = {
      {"two marks together, then the next poll's lone mark", sim::Fault::DoubleMarks, 2},
      {"a stray character taken on its own, then the mark", sim::Fault::NoiseBeforeAnswer, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    host = SimHost();
    Connect(k.fault, 0);
    host.SetPollTick();
    LinkContext c = Context();
    EXPECT_EQ(WaitForReady(c, 10), ReadyResult::Ready);
    EXPECT_EQ(link->SentBytes(), std::string(k.polls, '?'));
  }
}

TEST_F(HandshakeTest, AMarkGluedToNoiseIsNotAnAnswer) {
  sim::DeviceOptions options = Options();
  options.fault = {sim::Fault::NoiseBeforeAnswer, 0};
  options.answerSeconds = 0;  // the stray character and the mark arrive together
  Connect(options);
  host.SetPollTick();
  LinkContext c = Context();
  EXPECT_EQ(WaitForReady(c, 0.35), ReadyResult::TimedOut);
  EXPECT_EQ(link->SentBytes(), "????");
}

TEST_F(HandshakeTest, APortClosedUnderThePollEndsItAtOnce) {
  Connect(sim::Fault::Silent);
  host.Schedule(0.35, [this] { link->Close(); });
  LinkContext c = Context();
  EXPECT_EQ(WaitForReady(c, 10), ReadyResult::PortClosed);
  EXPECT_DOUBLE_EQ(host.Now(), 0.35);
  EXPECT_EQ(link->SentBytes(), "???");
}

TEST_F(HandshakeTest, TheVersionRecordFillsCell60AndTheVersionBox) {
  Connect();
  LinkContext c = Context();
  const VersionAnswer answer = ReadDeviceVersion(c, 5, kRequestStatus);

  EXPECT_EQ(answer.result, VersionResult::Received);
  EXPECT_EQ(list[60], "Version 24.2");
  EXPECT_EQ(screen.deviceSoftVersion, "Version 24.2");
  EXPECT_TRUE(screen.flags.UploadStreaming);
  EXPECT_EQ(screen.Statuses(),
            (std::vector<std::string>{kRequestStatus, "UpLoading Device Soft Version    "}));
  EXPECT_TRUE(CompareSoftVersions(answer.text, screen.PcSoftVersion()));
}

TEST_F(HandshakeTest, VersionAnswers) {
  struct Case {
    const char* name;
    std::string version;  // what the device sends as its version record
    sim::Fault fault;
    VersionResult result;
    double endsAt;    // seconds after "^"
    std::string box;  // TxtDeviceSoftVersion afterwards
    std::string cell60;
    bool matches;  // the box against the PC's version
  } cases[] = {
      {"a different last digit", "Version 24.3", sim::Fault::None, VersionResult::Received,
       2 * kGap, "Version 24.3", "Version 24.3", false},
      {"a longer record keeps its first 12 characters", "Version 24.2 beta", sim::Fault::None,
       VersionResult::Received, 2 * kGap, "Version 24.2", "Version 24.2 beta", true},
      {"the end marker first", "------------", sim::Fault::None, VersionResult::OutOfOrder, kGap,
       "", "", false},
      {"no end marker", "Version 24.2", sim::Fault::NoVersionMarker, VersionResult::TimedOut, 5.1,
       "", "Version 24.2", false},
      {"record and marker found together: the whole answer", "Version 24.2",
       sim::Fault::GluedVersion, VersionResult::Received, kGap, "Version 24.2", "Version 24.2",
       true},
      {"a short record: the dashes after its first 12 characters are awaited as the marker", "V24",
       sim::Fault::None, VersionResult::TimedOut, 5.1, "", "V24---------", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    host = SimHost();
    screen = RecordingScreen();
    list = ParameterList();
    sim::DeviceOptions options = Options();
    options.version = k.version;
    options.fault = {k.fault, 0};
    Connect(options);
    LinkContext c = Context();

    const VersionAnswer answer = ReadDeviceVersion(c, 5, kRequestStatus);

    EXPECT_EQ(answer.result, k.result);
    EXPECT_NEAR(host.Now(), k.endsAt, 1e-9);
    EXPECT_EQ(screen.deviceSoftVersion, k.box);
    EXPECT_EQ(list[60], k.cell60);
    if (k.result == VersionResult::Received) {
      EXPECT_EQ(answer.text, k.box);
      EXPECT_EQ(CompareSoftVersions(answer.text, screen.PcSoftVersion()), k.matches);
    }
  }
}

TEST_F(HandshakeTest, TheVersionLimitCountsFromTheRequest) {
  // The marker comes 4.9 s after "^" with a 5 s limit, and then 5.1 s after
  // with the same limit.
  for (double gap : {2.45, 2.55}) {
    SCOPED_TRACE(gap);
    host = SimHost();
    sim::DeviceOptions options = Options();
    options.gapSeconds = gap;
    Connect(options);
    LinkContext c = Context();
    EXPECT_EQ(ReadDeviceVersion(c, 5, kRequestStatus).result,
              gap < 2.5 ? VersionResult::Received : VersionResult::TimedOut);
  }
}

TEST_F(HandshakeTest, APortClosedDuringTheVersionAnswerEndsIt) {
  Connect(sim::Fault::Silent);
  host.Schedule(1.25, [this] { link->Close(); });
  LinkContext c = Context();
  EXPECT_EQ(ReadDeviceVersion(c, 5, kRequestStatus).result, VersionResult::PortClosed);
  EXPECT_DOUBLE_EQ(host.Now(), 1.25);
}

TEST(CompareSoftVersions, IgnoresBlanksAndControlCharactersOnly) {
  const std::string pc = "Version 24.2\r\n\r\n   ";
  struct Case {
    const char* device;
    bool matches;
  } cases[] = {
      {"Version 24.2", true},
      {"Version24.2", true},
      {"\tVersion 24.2\x01", true},
      {"VERSION 24.2", false},
      {"Version 24.21", false},
      {"Version 24.3", false},
      {"", false},
      {"Version 24,2", false},
  };
  for (const auto& k : cases) EXPECT_EQ(CompareSoftVersions(k.device, pc), k.matches) << k.device;
  EXPECT_TRUE(CompareSoftVersions(" \r\n", ""));
}

}  // namespace
}  // namespace dialset::test
