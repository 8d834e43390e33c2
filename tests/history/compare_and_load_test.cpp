#include "history/event_compare.h"
#include "history/event_configuration.h"
#include "history/event_words.h"
#include "history/load_event.h"
#include "history_fixture.h"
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

  const auto differences =
      Differences(ConfigurationOf(events[1].event), ConfigurationOf(events[0].event));
  // Values as the unit holds them, a delay with the blank that fills its place.
  std::vector<std::string> seen;
  for (const auto& d : differences)
    seen.push_back(FieldLabel(FieldOf(d.field)) + ": " + d.first + " | " + d.second);
  EXPECT_EQ(seen, (std::vector<std::string>{"Pendant: Light: G | R", "Flash, ON hook: 600  | 650 ",
                                            "Room #: 204 | 205"}));
}

TEST_F(CompareAndLoadTest, TheGreenAreaIsComparedAsTheUnitWouldHoldIt) {
  Store();
  const auto stored = ConfigurationOf(History().Events()[0].event);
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
  screen.answers = {false};
  Store();  // answered No: nothing sent, nothing received
  screen.events.clear();
  EXPECT_FALSE(LoadIntoGreenArea(screen, History().Events()[0].event, PastedGreenArea));
  EXPECT_TRUE(screen.events.empty());
}

}  // namespace
}  // namespace dialset::test
