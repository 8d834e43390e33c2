/*
 * Checks that events kept in the history can be compared with each other or with the Green Area,
 * and loaded back into it. The fixture tests run Store or Read on the recording screen, then take
 * the resulting event from History().Events(), newest first, and rebuild a configuration from its
 * records. The refusal test skips the history and builds its event by hand from packed cells.
 * Screen events are cleared before a load where its messages matter, since they would otherwise
 * include those of the earlier command.
 */
#include "history/event_compare.h"
#include "history/event_configuration.h"
#include "history/event_words.h"
#include "history/load_event.h"
#include "history_fixture.h"
#include "model/value_gate.h"
#include "palettes/palette_fixtures.h"
#include "window/area_commands.h"

namespace dialset::test {
namespace {

class CompareAndLoadTest : public HistoryTest {};

TEST_F(CompareAndLoadTest, TwoStoresDifferInExactlyTheFieldsThatWereChanged) {
  Store();
  screen.green.Source(CallSource::Pendant).Light = "R";
  screen.green.RoomNr = "205";
  screen.green.FlashDelay = "650";
  Store();
  const auto events = History().Events();
  ASSERT_EQ(events.size(), 2u);

  // The older event goes first, so `first` holds the value before the edit and `second` the one
  // after it.
  const auto differences =
      Differences(ConfigurationOf(events[1].event), ConfigurationOf(events[0].event));
  // Values as the unit holds them, a delay with the blank that fills its place.
  std::vector<std::string> seen;
  for (const auto& d : differences)
    seen.push_back(FieldLabel(FieldOf(d.field)) + ": " + d.first + " | " + d.second);
  // The order is that of the comparison, not of the edits: RoomNr was set before FlashDelay but
  // comes last. "600" fills a place of four characters, hence "600 " before the separator.
  EXPECT_EQ(seen, (std::vector<std::string>{"Pendant: Light: G | R", "Flash, ON hook: 600  | 650 ",
                                            "Room #: 204 | 205"}));
}

TEST_F(CompareAndLoadTest, TheGreenAreaIsComparedAsTheUnitWouldHoldIt) {
  Store();
  const auto stored = ConfigurationOf(History().Events()[0].event);
  // AsStored brings the Green Area to the form the records give, blanks in the delays included;
  // without it, padding alone could count as a difference.
  EXPECT_TRUE(Differences(stored, AsStored(screen.green)).empty())
      << "the Green Area just stored: no difference, lights and date included";
  screen.green.Source(CallSource::BedButt).PhNr2 = "777";
  const auto differences = Differences(stored, AsStored(screen.green));
  ASSERT_EQ(differences.size(), 1u);
  EXPECT_EQ(FieldLabel(FieldOf(differences[0].field)), "BED Button: Phone # 2");
  EXPECT_EQ(differences[0].second, "777");
}

TEST_F(CompareAndLoadTest, LoadingAReadGivesWhatCopyAndPasteGives) {
  Store();  // the unit now holds the Green Area
  Read();
  const UnitConfiguration yellow = screen.yellow;
  screen.green = GreenAreaDefaults({2024, 2, 9});  // another Green Area, dated otherwise
  // Kept because the load overwrites screen.green, and the expected result is built from the Green
  // Area as it was before.
  const UnitConfiguration before = screen.green;
  const auto events = History().Events();
  ASSERT_EQ(events[0].event.command, DeviceCommandKind::Read);

  screen.answers = {false};
  screen.events.clear();
  EXPECT_FALSE(LoadIntoGreenArea(screen, events[0].event, PastedGreenArea));
  EXPECT_EQ(screen.green, before) << "No changes nothing";
  EXPECT_EQ(screen.Messages(), std::vector<std::string>{"ask:" + std::string(kLoadTitle) + "|" +
                                                        std::string(kLoadQuestion)});

  EXPECT_TRUE(LoadIntoGreenArea(screen, events[0].event, PastedGreenArea));
  EXPECT_EQ(screen.green, PastedGreenArea(yellow, before));
  EXPECT_EQ(screen.green.YearIndex, before.YearIndex) << "the installation date stays";
  EXPECT_EQ(screen.green.Source(CallSource::Pendant).Light, "G");
}

TEST_F(CompareAndLoadTest, AnEventWithoutRecordsLoadsNothingAndAsksNothing) {
  // Set before Store, so that it is the store's own question that gets No; the event is still
  // recorded, but with no records to load.
  screen.answers = {false};
  Store();  // answered No: nothing sent, nothing received
  screen.events.clear();
  EXPECT_FALSE(LoadIntoGreenArea(screen, History().Events()[0].event, PastedGreenArea));
  EXPECT_TRUE(screen.events.empty());
}

// The unit's records of an event pass the same rules as typing before they
// reach the Green Area: a unit (or a history file) holding a terminal's
// escape, a NUL or a priority 7 is refused, naming the field, before the
// question, and nothing changes.
TEST(LoadRefusalTest, AnEventHoldingAValueTypingCouldNotGiveIsRefusedNamingTheField) {
  struct Case {
    int cell;
    int position;  // counted from 1
    std::string bytes;
    std::string field;
    std::string because;
  };
  // The NUL is built with a count because a plain "\0" literal would convert to an empty string
  // and replace nothing.
  const Case cases[] = {
      {23, 3, "\x1B]0;x\x07", "FacilityName", "0x1B"},
      {1, 4, std::string(1, '\0'), "CallButt -- PhNr1", "0x00"},
      {21, 17, "7", "CallButt -- Prio", "0x37"},
      {19, 2, "?", "CallButt -- Redial2", "0x3F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    ParameterList list;
    PackParameterList(FilledGreenArea(), list);
    // Overwrites as many characters as it puts in, so the later places in the cell don't shift:
    // position 3 with six bytes changes offsets 2 to 7.
    list[c.cell].replace(static_cast<size_t>(c.position - 1), c.bytes.size(), c.bytes);
    DeviceEvent event;
    for (int n = 1; n <= kRecordCount; ++n) event.received.push_back(list[n]);

    RecordingScreen screen;
    screen.green = GreenAreaDefaults({2024, 2, 9});
    const UnitConfiguration before = screen.green;
    EXPECT_FALSE(LoadIntoGreenArea(screen, event, PastedGreenArea));
    EXPECT_EQ(screen.green, before);
    const std::vector<std::string> messages = screen.Messages();
    ASSERT_EQ(messages.size(), 1u) << "no question: the refusal comes first";
    const std::string& message = messages[0];
    // rfind from position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(message.rfind("message:" + std::string(kLoadTitle) + "|", 0), 0u) << message;
    EXPECT_NE(message.find(kLoadRefusedPrompt), std::string::npos) << message;
    EXPECT_NE(message.find("\"" + c.field + "\""), std::string::npos) << message;
    EXPECT_NE(message.find(c.because), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace dialset::test
