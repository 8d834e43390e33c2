// After the ready mark, the answers still owed to earlier polls of the same
// wait are awaited a short while (every poll counts: a unit that stalled
// answers them all when it goes on), the wait ends once every poll is
// answered, and no late "!" reaches the request that follows. On simulated time, against a unit
// that is plugged in during the wait and answers every poll it hears after a fixed delay.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/unit_look.h"
#include "link/protocol.h"
#include "model/field_table.h"
#include "support/sim_host.h"

namespace dialset::test {
namespace {

// The line with the unit behind it. Before `plugAt` no unit is there and
// what the PC sends is lost; after it every "?" is answered with "!" after
// `answerSeconds`, and ">" with 24 records and the end marker.
class PluggedInLaterUnit : public SerialLink {
 public:
  PluggedInLaterUnit(SimHost& host, double plugAt, double answerSeconds)
      : host_(host), plugAt_(plugAt), answerSeconds_(answerSeconds) {}

  struct Piece {
    double at;
    std::string bytes;
  };
  std::vector<Piece> sent;
  std::vector<Piece> arrived;

  static std::string Record(int n) {
    std::string record = "Record " + std::to_string(n) + " of the unit";
    record.resize(kRecordLength, '.');
    return record;
  }

  OpenResult Open(int) override {
    open_ = true;
    return OpenResult::Ok;
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override {
    if (onIsOpen) onIsOpen();
    return open_;
  }
  // Called whenever the PC asks whether the port is open.
  std::function<void()> onIsOpen;
  void Send(std::string_view bytes) override {
    const double now = host_.Now();
    sent.push_back({now, std::string(bytes)});
    if (now < plugAt_) return;
    if (bytes == "?") {
      Arrive("!", now + answerSeconds_);
    } else if (bytes == ">") {
      for (int n = 1; n <= kRecordCount; ++n) Arrive(Record(n), now + 0.01 * n);
      Arrive(std::string(kRecordLength, '-'), now + 0.01 * (kRecordCount + 1));
    }
  }
  int ReceivedCount() override { return static_cast<int>(buffer_.size()); }
  void DiscardInput() override { buffer_.clear(); }
  std::string TakeInput() override {
    std::string taken;
    taken.swap(buffer_);
    return taken;
  }

  double FirstSent(const std::string& bytes) const {
    for (const Piece& p : sent)
      if (p.bytes == bytes) return p.at;
    return -1;
  }

 private:
  void Arrive(std::string bytes, double at) {
    host_.Schedule(at, [this, bytes, at] {
      if (!open_) return;
      buffer_ += bytes;
      arrived.push_back({at, bytes});
    });
  }

  SimHost& host_;
  double plugAt_;
  double answerSeconds_;
  bool open_ = false;
  std::string buffer_;
};

struct InFlightCase {
  const char* name;
  double plugAt;         // polls go out at 0, 0.1, 0.2, ...
  double answerSeconds;  // the unit's delay from a "?" to its "!"
  double stallAt;        // the PC is busy from this moment (none when negative)
  double stallSeconds;
  double requestAt;  // when ">" goes out, the wait for the owed answers over
};

class AnswersInFlight : public ::testing::TestWithParam<InFlightCase> {};

TEST_P(AnswersInFlight, AreAwaitedAShortWhileAndNeverReachTheNextAnswer) {
  const InFlightCase& c = GetParam();
  SimHost host;
  PluggedInLaterUnit unit(host, c.plugAt, c.answerSeconds);
  ASSERT_EQ(unit.Open(1), OpenResult::Ok);
  if (c.stallAt >= 0) host.Schedule(c.stallAt, [&] { host.Stall(c.stallSeconds); });
  host.SetPollTick();
  ParameterList list;
  LinkObserver silent;
  LinkContext context{unit, host, list, silent};

  ASSERT_EQ(WaitForReady(context, 5), ReadyResult::Ready);
  EXPECT_EQ(UploadParameterList(context), UploadResult::Complete);

  EXPECT_NEAR(unit.FirstSent(">"), c.requestAt, 1e-9);
  // Every "!" came before the request: none was taken into the records.
  for (const auto& piece : unit.arrived) {
    if (piece.bytes == "!") {
      EXPECT_LE(piece.at, unit.FirstSent(">"));
    }
  }
  for (int n = 1; n <= kRecordCount; ++n) EXPECT_EQ(list[n], PluggedInLaterUnit::Record(n)) << n;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnswersInFlight,
    ::testing::Values(
        // There from the start: its answer to the wait's only poll owes nothing.
        InFlightCase{"AUnitAnsweringTheFirstPollIsAskedAtOnce", -1, 0.02, -1, 0, 0.02},
        // Eleven polls into a silent line before the one answered at 1.12:
        // a unit that stalled would answer them all, at once, after it; the
        // answers are awaited 0.2 s after the mark.
        InFlightCase{"PollsIntoASilentLineAreAwaitedAShortWhile", 1.05, 0.02, -1, 0, 1.32},
        InFlightCase{"AnUnansweredPollIsAwaitedAShortWhile", 0.05, 0.02, -1, 0, 0.32},
        // A slow unit there from the start answers both polls: the wait ends
        // with the second answer.
        InFlightCase{"AnAnswerablePollIsAwaitedUntilItsAnswer", -1, 0.15, -1, 0, 0.25},
        // Busy from 1.115 to 1.415: the PC takes the mark late, and awaits
        // the others from then.
        InFlightCase{"APcThatSeesTheMarkLateAwaitsTheOthersFromThen", 1.05, 0.02, 1.115, 0.3,
                     1.615},
        // A slow unit hears the polls at 1.0 and 1.1 and answers at 1.15 and
        // 1.25; the PC, busy from 1.105 to 1.205, takes the first mark late.
        // The "!" at 1.25 must not fall into the records.
        InFlightCase{"APcThatSeesTheMarkLateStillAwaitsTheAnswerOnItsWay", 0.95, 0.15, 1.105, 0.1,
                     1.405}),
    [](const auto& info) { return std::string(info.param.name); });

// A look whose polling ran out while the PC was busy, with a "!" waiting:
// the unit is there and is read, but the slow unit still owes the answer to
// the look's last poll, which must not fall into its records.
TEST(LateAnswerTest, ALookThatFindsTheAnswerAfterItsLimitAwaitsTheOtherAnswersFirst) {
  SimHost host;
  // Plugged in before the polls at 1.8 and 1.9, answered at 1.95 and 2.05.
  PluggedInLaterUnit unit(host, 1.75, 0.15);
  // Busy from 1.91 past the look's two seconds: the first "!" is found only
  // after the limit.
  host.Schedule(1.91, [&] { host.Stall(0.11); });
  // The real host runs what is pending when asked to run until now; the
  // simulated one would jump to its next event instead.
  bool nudged = false;
  unit.onIsOpen = [&] {
    if (host.Now() > 2 && !nudged) {
      nudged = true;
      host.Schedule(host.Now(), [] {});
    }
  };
  host.SetPollTick();

  const UnitLook look =
      LookAtUnit(unit, host, std::filesystem::temp_directory_path(), 1, /*readRecords=*/true);

  ASSERT_TRUE(nudged) << "the polling ran out before the answer was seen";
  EXPECT_TRUE(look.answers);
  ASSERT_TRUE(look.records.has_value());
  for (int n = 1; n <= kRecordCount; ++n)
    EXPECT_EQ((*look.records)[n - 1], PluggedInLaterUnit::Record(n)) << n;
  for (const auto& piece : unit.arrived) {
    if (piece.bytes == "!") {
      EXPECT_LE(piece.at, unit.FirstSent(">"));
    }
  }
}

}  // namespace
}  // namespace dialset::test
