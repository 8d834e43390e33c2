/*
 * Runs READ and STORE against a simulated unit and checks the event that the history keeps for
 * each: outcome, records sent and received, version, messages and the fields it is found by.
 * Faults given to the simulated unit, scripted answers and spoiled input on the screen lead the
 * commands into their different endings. Most checks go through EventsOnDisk, whose events come
 * newest first, so events[0] is the command that ran last.
 */
#include <regex>

#include "history_fixture.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// The question as the screen records it, title and text joined by a bar. A STORE asks it after the
// version check and before sending records.
const std::string kQuestion =
    "Store into Device|  STORE in DEVICE !  Device Soft Version Is Correct !  ";

TEST_F(HistoryTest, ACompleteReadKeepsTheRecordsTheUnitSent) {
  sim::DeviceRecords records = sim::DeviceModel::DefaultRecords();
  // Each record is 24 characters wide: ten of the facility name and 14 blanks here. The last
  // record holds the room in its first ten characters and the serial number after them, so
  // "0000000311AB-77" splits into "0000000311" and "AB-77".
  records[22] = "Ward7North" + std::string(14, ' ');
  records[23] = "0000000311AB-77";
  records[23].resize(24, ' ');
  device = std::make_unique<sim::DeviceModel>(Options(), records);
  // Each link is built on the object before it, so a new device needs both links made anew, in
  // this order.
  memoryLink = std::make_unique<MemoryLink>(host, *device);
  link = std::make_unique<MutableLink>(*memoryLink);
  Read();

  const auto events = EventsOnDisk();
  ASSERT_EQ(events.size(), 1u);
  const StoredEvent& e = events[0];
  EXPECT_EQ(e.event.command, DeviceCommandKind::Read);
  EXPECT_EQ(e.event.outcome, EventOutcome::Read);
  EXPECT_EQ(e.event.outcomeText, "");
  EXPECT_EQ(e.event.received, Vector(records));
  EXPECT_TRUE(e.event.sent.empty());
  EXPECT_EQ(e.event.sentCount, 0);
  EXPECT_EQ(e.event.unitVersion, "Version 24.2");
  EXPECT_EQ(e.event.port, 1);
  EXPECT_NE(e.event.portTarget.find("COM1"), std::string::npos) << e.event.portTarget;
  EXPECT_EQ(e.facility, "Ward7North");
  // The room keeps its leading zeros, just as the unit sent it.
  EXPECT_EQ(e.room, "0000000311");
  EXPECT_EQ(e.serial, "AB-77");
  EXPECT_TRUE(e.event.messages.empty());
  EXPECT_TRUE(std::regex_match(e.timeUtc, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
      << e.timeUtc;
  // The local time must name its offset from UTC, as Z or as signed hours and minutes, so that it
  // stays unambiguous.
  EXPECT_TRUE(std::regex_match(e.timeLocal,
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d))")))
      << e.timeLocal;
  EXPECT_TRUE(problems.empty());
}

TEST_F(HistoryTest, AVerifiedStoreKeepsWhatWasSentAndWhatCameBack) {
  Store();
  ASSERT_EQ(screen.Messages().back(), "message:Verify|  VERIFY SUCEEDED !  ");

  const auto events = EventsOnDisk();
  ASSERT_EQ(events.size(), 1u);
  const StoredEvent& e = events[0];
  EXPECT_EQ(e.event.command, DeviceCommandKind::Store);
  EXPECT_EQ(e.event.outcome, EventOutcome::Verified);
  EXPECT_EQ(e.event.sent, Packed(screen.green));
  // Three sources have to agree: the packed Green Area, the memory of the simulated unit and the
  // event's own records.
  EXPECT_EQ(e.event.sent, Vector(device->Records())) << "what the unit holds";
  EXPECT_EQ(e.event.received, e.event.sent) << "the read-back";
  EXPECT_EQ(e.event.sentCount, 24);
  EXPECT_EQ(e.event.unitVersion, "Version 24.2");
  EXPECT_EQ(e.facility, "StMary");
  EXPECT_EQ(e.room, "204");
  EXPECT_EQ(e.serial, "SN0042");
  EXPECT_EQ(e.event.messages,
            (std::vector<std::string>{kQuestion, "Verify|  VERIFY SUCEEDED !  "}));
}

TEST_F(HistoryTest, AStoreWhoseDownloadStoppedAfterTenRecordsSaysSo) {
  // The simulated unit stops after ten records, so the download times out while waiting for the
  // next Ready and Verify is not reached.
  Attach(Options(sim::Fault::StopAfter, 10));
  Store();

  const auto events = EventsOnDisk();
  ASSERT_EQ(events.size(), 1u);
  const StoredEvent& e = events[0];
  EXPECT_EQ(e.event.outcome, EventOutcome::Failed);
  EXPECT_EQ(e.event.outcomeText, "TIMEOUT!   Check Serial Connection ! (Waiting for Ready ...)");
  EXPECT_EQ(e.event.sentCount, 10);
  EXPECT_EQ(e.event.sent, Packed(screen.green)) << "all 24 as packed, 10 of them sent";
  EXPECT_TRUE(e.event.received.empty()) << "no read-back ran";
  EXPECT_EQ(e.serial, "SN0042") << "found by what it was meant to hold";
}

TEST_F(HistoryTest, AStoreAnsweredNoSentNothing) {
  // The one scripted answer is No. The version was read before the question, so the event has it,
  // while nothing was packed into it as sent.
  screen.answers = {false};
  Store();

  const auto events = EventsOnDisk();
  ASSERT_EQ(events.size(), 1u);
  const StoredEvent& e = events[0];
  EXPECT_EQ(e.event.outcome, EventOutcome::AnsweredNo);
  EXPECT_TRUE(e.event.sent.empty());
  EXPECT_TRUE(e.event.received.empty());
  EXPECT_EQ(e.event.sentCount, 0);
  EXPECT_EQ(e.event.unitVersion, "Version 24.2");
  EXPECT_EQ(e.event.messages, std::vector<std::string>{kQuestion});
}

TEST_F(HistoryTest, AStoreThatFailsVerifyKeepsTheFirstFailureName) {
  // A delay wider than its place: the unit holds what fits of it, and Verify
  // compares the read-back with the configuration sent.
  screen.green.Source(CallSource::BedButt).Delay = "7 5";
  Store();

  const auto events = EventsOnDisk();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event.outcome, EventOutcome::VerifyFailed);
  // The text names the call source and the field where the comparison first failed.
  EXPECT_EQ(events[0].event.outcomeText, "BedButt -- Delay");
  EXPECT_EQ(events[0].event.received, events[0].event.sent)
      << "the unit holds what was sent; the Green Area moved on after the packing";
}

TEST_F(HistoryTest, TimeOutsAreKeptWithTheirMessage) {
  struct Case {
    const char* name;
    bool store;
    std::string outcomeText;
  };
  for (const Case& c :
       {Case{"read", false, "TIMEOUT! Check Serial Connection! (Device Soft Version)"},
        Case{"store", true, "TIMEOUT! Check Serial Connection! (Device Soft Version)"}}) {
    SCOPED_TRACE(c.name);
    // Each pass attaches a new silent unit but keeps the same history, so the second pass finds
    // its event in front and the file ends up with two.
    Attach(Options(sim::Fault::Silent));
    c.store ? Store() : Read();
    const auto events = EventsOnDisk();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].event.outcome, EventOutcome::Failed);
    EXPECT_EQ(events[0].event.outcomeText, c.outcomeText);
    // The version is the first thing asked of the unit, so a silent one leaves it empty and no
    // records follow.
    EXPECT_EQ(events[0].event.unitVersion, "");
    EXPECT_TRUE(events[0].event.received.empty());
  }
  EXPECT_EQ(EventsOnDisk().size(), 2u);
}

// The version check reads the first 12 characters the unit sends; the history
// keeps those, not what followed them.
TEST_F(HistoryTest, TheVersionKeptIsTheTwelveCharactersTheCheckRead) {
  for (bool store : {false, true}) {
    SCOPED_TRACE(store ? "store" : "read");
    // Each pass starts without a file and without an open store, so that exactly one event is
    // expected in both.
    fs::remove(DbFile());
    history.reset();
    sim::DeviceOptions options = Options();
    // "Version 24.2" is exactly 12 characters, so the tag after it lies beyond what the check
    // reads.
    options.version = "Version 24.2<b>XX</b>";
    Attach(options);
    store ? Store() : Read();
    ASSERT_EQ(screen.deviceSoftVersion, "Version 24.2") << "the check passed on these";
    const auto events = EventsOnDisk();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event.unitVersion, "Version 24.2");
    EXPECT_EQ(events[0].event.outcome, store ? EventOutcome::Verified : EventOutcome::Read);
  }
}

TEST_F(HistoryTest, CommandsThatNeverReachedTheUnitLeaveNoEvent) {
  screen.green.Source(CallSource::CallButt).Redial1 = "X";  // fails the checks
  Store();
  // Makes the Green Area valid again, so that the second STORE is stopped by the missing port and
  // not by the checks.
  screen.green.Source(CallSource::CallButt).Redial1 = "Y";
  screen.portListIndex = 0;  // "COM Select"
  Store();
  Read();
  EXPECT_TRUE(EventsOnDisk().empty());
}

TEST_F(HistoryTest, EventsComeNewestFirstAndAreFoundByFacilityRoomOrSerial) {
  Store();
  screen.green.FacilityName = "Northfield";
  screen.green.RoomNr = "12";
  screen.green.SerialNr = "XQ9";
  Store();
  Read();

  const auto all = History().Events();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].event.command, DeviceCommandKind::Read);
  // Ids grow with each event, so newest first means falling ids.
  EXPECT_GT(all[0].id, all[1].id);
  EXPECT_GT(all[1].id, all[2].id);

  struct Case {
    EventFilter filter;
    size_t found;
  };
  // The READ returns what the second STORE wrote, so "north" and "xq" find two events each. All
  // fields given must match: "North" and "12" fit those two, but their serial XQ9 has no "SN",
  // which leaves none. An empty filter finds all three.
  for (const Case& c :
       {Case{{"stmary", "", ""}, 1}, Case{{"north", "", ""}, 2}, Case{{"", "204", ""}, 1},
        Case{{"", "", "xq"}, 2}, Case{{"North", "12", "SN"}, 0}, Case{{"", "", ""}, 3}}) {
    SCOPED_TRACE(c.filter.facility + "/" + c.filter.room + "/" + c.filter.serial);
    EXPECT_EQ(History().Events(c.filter).size(), c.found);
  }
}

// The ward plan's row travels in the command's request: the STORE's event
// carries what the request named, a READ's never does, and a STORE whose
// request names no row is nobody's.
TEST_F(HistoryTest, AStoresEventCarriesThePlanRowItsRequestNamed) {
  struct Case {
    const char* what;
    bool store;
    PlanTag tag;
    PlanTag kept;
  };
  const Case cases[] = {
      {"a STORE of row 3", true, {"run-a", 3}, {"run-a", 3}},
      {"a STORE of no row", true, {}, {}},
      {"a READ while a row is chosen", false, {"run-a", 4}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen.planTag = c.tag;
    // Refilled on each pass, so that a STORE finds a Yes for its question whatever earlier passes
    // used up.
    screen.answers.assign(4, true);
    if (c.store)
      Store();
    else
      Read();
    const auto events = EventsOnDisk();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].event.planUuid, c.kept.run);
    EXPECT_EQ(events[0].event.planRow, c.kept.row);
  }
}

}  // namespace
}  // namespace dialset::test
