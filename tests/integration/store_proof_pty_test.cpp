// A STORE proves itself in its result, with no window: the records sent, the
// records read back and Verify's verdict. The real window, storing into the
// same unit (dialsim over a pseudo-terminal), shows exactly that proof.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <variant>

#include "app/command_wiring.h"
#include "commands/store_into_device.h"
#include "device_state_file.h"
#include "link/port_file.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "model/defaults.h"
#include "model/parameter_list.h"
#include "model/versions.h"
#include "pty_support.h"
#include "support/dialsim_process.h"
#include "window/main_window.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// Stores one configuration twice into the same dialsim, first by calling StoreIntoDevice directly
// and then by the button of a real window. The first pass gives a DeviceResult, which is checked
// against the packed configuration, the records in the unit's state file and the messages YesSayer
// collected. The second pass must show the same texts and the same read-back. The first link is
// gone before the window's link is used, as both work on port 1. Each case edits the configuration
// to steer Verify's verdict.
constexpr CalendarDate kToday{2019, 3, 4};

// A person who answers every question Yes, and hears the command's messages.
class YesSayer final : public Person, public CommandListener {
 public:
  std::vector<std::string> shown;  // "title|prompt", questions and messages in order

  bool AskYesNo(std::string_view prompt, std::string_view title) override {
    shown.push_back(std::string(title) + "|" + std::string(prompt));
    return true;
  }
  void ShowMessage(std::string_view prompt, std::string_view title) override {
    shown.push_back(std::string(title) + "|" + std::string(prompt));
  }
  // Drops the third argument, so a message is noted in the same form whichever overload was
  // called.
  void ShowMessage(std::string_view prompt, std::string_view title, std::string_view) override {
    ShowMessage(prompt, title);
  }
  // Only messages are taken from the events. A question is already noted by AskYesNo, and taking
  // its event as well would list it twice.
  void OnCommandEvent(const CommandEvent& event) override {
    if (const auto* message = std::get_if<command_event::Message>(&event))
      ShowMessage(message->prompt, message->title);
  }
};

// records[0] becomes list[1]. A shorter vector leaves the remaining places as constructed, and
// surplus records are ignored.
ParameterList ListOf(const std::vector<std::string>& records) {
  ParameterList list;
  for (int n = 1; n <= kRecordCount && n <= static_cast<int>(records.size()); ++n)
    list[n] = records[static_cast<size_t>(n - 1)];
  return list;
}

std::vector<std::string> Packed(const UnitConfiguration& config) {
  ParameterList list;
  PackParameterList(config, list);
  std::vector<std::string> records;
  for (int n = 1; n <= kRecordCount; ++n) records.push_back(list[n]);
  return records;
}

// The messages of Verify that a verdict stands for.
std::vector<std::string> VerifyMessages(const VerifyVerdict& verdict) {
  // A success gives one message. A failure gives up to two: with "BedButt -- PhNr1" first the line
  // naming it, then the general one; with an empty name only the general one.
  if (verdict.succeeded) return {"Verify|  VERIFY SUCEEDED !  "};
  std::vector<std::string> messages;
  if (!verdict.failureName.empty())
    messages.push_back("Verify|  FAILURE  in :    " + verdict.failureName);
  messages.push_back("Verify|  VERIFY FAILED !  ");
  return messages;
}

struct ProofCase {
  const char* name;
  std::function<void(UnitConfiguration&)> edit;  // on the start-up Green Area
  DeviceOutcome outcome;
  const char* failureName;  // Verify's, on a verify failure
};

// Lets GoogleTest print the case by name and not as raw bytes.
void PrintTo(const ProofCase& c, std::ostream* os) {
  *os << c.name;
}

class StoreProofTest : public ::testing::TestWithParam<ProofCase> {
 protected:
  void SetUp() override {
    if (!PseudoTerminalsWork()) GTEST_SKIP() << "this system offers no pseudo-terminals";
    folder_ = FreshTestFolder("dialset_proof");
    ASSERT_TRUE(WritePortFile(folder_, 1));
    dialsim_ = std::make_unique<DialsimProcess>(DIALSIM_PATH, folder_);
    std::string error;
    ASSERT_TRUE(dialsim_->Start({"--gap", "40"}, error)) << error;
  }

  void TearDown() override {
    // The unit goes before its folder. After a skipped SetUp both members are still empty, which
    // reset() and the check below allow for.
    dialsim_.reset();
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  // Returns a copy, so the records of one moment can be compared with later ones. With no readable
  // state it reports a failure and returns an empty list, which then fails the comparisons without
  // reading an empty optional.
  std::vector<std::string> UnitHolds() const {
    const auto held = sim::LoadDeviceRecords(dialsim_->StatePath());
    EXPECT_TRUE(held.has_value());
    if (!held) return {};
    return {held->begin(), held->end()};
  }

  fs::path folder_;
  std::unique_ptr<DialsimProcess> dialsim_;
};

TEST_P(StoreProofTest, TheResultProvesTheStoreAndTheWindowShowsTheSame) {
  const ProofCase& c = GetParam();
  UnitConfiguration config = GreenAreaDefaults(kToday);
  config.FacilityName = "StMary";
  config.RoomNr = "204";
  config.SerialNr = "SN-0042";
  config.Source(CallSource::CallButt).PhNr1 = "0044123456";
  // Applied last, so a case can override any value set above.
  c.edit(config);

  // With no window: a request in, the proof out.
  DeviceResult result;
  YesSayer person;
  {
    // The inner scope closes the first pass: its host, timer, link and state are destroyed before
    // the window gets its own.
    QtHost host;
    QTimer ticker;
    StartWindowTimer(ticker, host);
    QtSerialLink link(folder_);
    DeviceState state;
    DeviceCommandContext command{person, link, host, state, folder_};
    // Subscribed before the command starts, so that none of its messages is missed.
    command.events.Subscribe(person);
    result = StoreIntoDevice(command, {1, config, kPcSoftVersionText, {}});
    EXPECT_FALSE(link.IsOpen());
  }
  const std::vector<std::string> unitHolds = UnitHolds();
  EXPECT_EQ(result.outcome, c.outcome);
  EXPECT_EQ(result.unitVersion, "Version 24.2");
  EXPECT_EQ(result.recordsSent, Packed(config)) << "the configuration, packed";
  EXPECT_EQ(result.sentCount, kRecordCount);
  EXPECT_EQ(result.recordsSent, unitHolds) << "what the unit received";
  // Sent, held and read-back records agree in the failing case too, so its verdict does not come
  // from a record lost on the line.
  EXPECT_EQ(result.recordsReceived, unitHolds) << "the read-back";
  // Fatal, because the verdict is dereferenced from here on.
  ASSERT_TRUE(result.verdict.has_value());
  EXPECT_EQ(result.verdict->succeeded, c.outcome == DeviceOutcome::Done);
  EXPECT_EQ(result.verdict->failureName, c.failureName);
  // Entry 0 is the question asked before storing; what follows must be Verify's messages and
  // nothing else.
  EXPECT_EQ(std::vector<std::string>(person.shown.begin() + 1, person.shown.end()),
            VerifyMessages(*result.verdict))
      << "the question, then Verify's messages as the verdict says";

  // The same unit, the same configuration, stored through the real window.
  QtHost host;
  QtSerialLink link(folder_);
  DeviceState state;
  std::vector<std::string> shown;
  MainWindow window({host, link, state, folder_, [] { return kToday; }, [] {},
                     [&shown](const MessageText& m) {
                       shown.push_back(m.title + "|" + m.prompt);
                       return true;
                     }});
  WireCommands(window, link, host, state, folder_);
  window.show();
  window.WriteArea(Area::Green, config);
  // Had the window altered a value on the way in, the two passes would store different things and
  // their comparison would prove nothing.
  ASSERT_EQ(window.ReadArea(Area::Green), config) << "the window holds the request's configuration";
  window.findChild<QPushButton*>("CmdStoreNextValues")->click();

  // Both lists hold "title|prompt" strings, so they can be compared whole, order included.
  EXPECT_EQ(shown, person.shown) << "the same question and verdict";
  EXPECT_EQ(window.ReadArea(Area::Yellow), AsYellowAreaHoldsIt(ListOf(result.recordsReceived)))
      << "the Yellow Area shows the read-back of the result";
  EXPECT_EQ(window.DeviceSoftVersion(), result.unitVersion);
  // Storing the same configuration again must leave the unit's records as the first pass left
  // them.
  EXPECT_EQ(UnitHolds(), unitHolds);
}

// The last argument makes the case name part of the test name, so names may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Proofs, StoreProofTest,
    ::testing::Values(ProofCase{"Verified", [](UnitConfiguration&) {}, DeviceOutcome::Done, ""},
                      // A blank inside a number: the unit keeps it, but reads it back cut
                      // at the blank, so the store is not proved.
                      ProofCase{"APhoneNumberTheUnitCutsAtItsBlank",
                                [](UnitConfiguration& g) {
                                  // Cut at the blank, the number comes back as "0123", which
                                  // differs from "0123 456"; Verify then names this source and
                                  // field.
                                  g.Source(CallSource::BedButt).PhNr1 = "0123 456";
                                },
                                DeviceOutcome::VerifyFailed, "BedButt -- PhNr1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dialset::test
