// How READ and STORE tell their caller the way they ended: one row for each
// kind of ending, on simulated time with the simulated device.
#include "command_fixture.h"
#include "commands/read_from_device.h"
#include "commands/store_into_device.h"
#include "model/defaults.h"

namespace dialset::test {
namespace {

// One ending, with the outcome expected of each command under the same fault, version and port.
struct OutcomeCase {
  const char* name;
  sim::Fault fault;
  int arg;
  // Empty keeps the version the simulated device has by default, which both commands accept.
  std::string version;
  // Empty leaves the link's own result for opening the port in place.
  std::optional<OpenResult> openResult;  // what opening the port gives
  int port;                              // the port list's choice
  DeviceOutcome read;
  DeviceOutcome store;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
// bytes of the struct.
void PrintTo(const OutcomeCase& c, std::ostream* os) {
  *os << c.name;
}

// CommandTest already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class OutcomeTest : public CommandTest, public ::testing::WithParamInterface<OutcomeCase> {};

// Runs both commands on the same row, each with its own device, link and context, and expects the
// window and port at rest after either.
TEST_P(OutcomeTest, ReadAndStoreEndWithTheirOutcome) {
  const OutcomeCase& c = GetParam();
  sim::DeviceOptions options = Options(c.fault, c.arg);
  if (!c.version.empty()) options.version = c.version;
  screen.portListIndex = c.port;

  Attach(options);
  // Has to follow Attach, which replaces memoryLink: a result set earlier would go away with the
  // old link.
  if (c.openResult) memoryLink->openResults = {*c.openResult};
  RecordedContext read = Context();
  EXPECT_EQ(ReadFromDevice(read), c.read);
  ExpectAtRest();

  // A second device and link, so that nothing the read did to the first pair reaches the store.
  Attach(options);
  if (c.openResult) memoryLink->openResults = {*c.openResult};
  // Defaults that pass the store's checks and a Yes to its question, so that the row's fault or
  // port decides the ending.
  screen.green = GreenAreaDefaults({2007, 5, 17});
  screen.answers = {true};
  RecordedContext store = Context();
  EXPECT_EQ(StoreIntoDevice(store), c.store);
  ExpectAtRest();
}

using F = sim::Fault;
using O = DeviceOutcome;
// NeverReady is the one row where the commands part: the read completes, while the store ends as a
// link failure.
INSTANTIATE_TEST_SUITE_P(
    EveryEnding, OutcomeTest,
    ::testing::Values(
        OutcomeCase{"Complete", F::None, 0, "", {}, 1, O::Done, O::Done},
        OutcomeCase{"NoPortChosen", F::None, 0, "", {}, 0, O::NoPortChosen, O::NoPortChosen},
        OutcomeCase{"InvalidPort", F::None, 0, "", OpenResult::InvalidPort, 1, O::PortNotOpened,
                    O::PortNotOpened},
        OutcomeCase{"PortBusy", F::None, 0, "", OpenResult::AlreadyOpen, 1, O::PortNotOpened,
                    O::PortNotOpened},
        OutcomeCase{"PortFailed", F::None, 0, "", OpenResult::Failed, 1, O::PortNotOpened,
                    O::PortNotOpened},
        OutcomeCase{"Silent", F::Silent, 0, "", {}, 1, O::LinkFailure, O::LinkFailure},
        OutcomeCase{"StopAfter10", F::StopAfter, 10, "", {}, 1, O::LinkFailure, O::LinkFailure},
        OutcomeCase{"HangUp12", F::HangUp, 12, "", {}, 1, O::LinkFailure, O::LinkFailure},
        OutcomeCase{"NeverReady", F::NeverReady, 0, "", {}, 1, O::Done, O::LinkFailure},
        OutcomeCase{"WrongEnd", F::WrongEndMarker, 0, "", {}, 1, O::LinkFailure, O::LinkFailure},
        OutcomeCase{
            "OtherVersion", F::None, 0, "Version 24.3", {}, 1, O::OtherVersion, O::OtherVersion}),
    [](const auto& info) { return std::string(info.param.name); });

class StoreOutcomeTest : public CommandTest {};

// Endings that only a store has: each row changes the defaults or the answer, on a device that has
// no fault.
TEST_F(StoreOutcomeTest, TheChecksTheQuestionAndVerifyEachHaveTheirOwn) {
  const UnitConfiguration defaults = GreenAreaDefaults({2007, 5, 17});
  struct Row {
    const char* name;
    // Applied to a new copy of the defaults in the loop, so no row inherits the change of the row
    // before.
    std::function<void(UnitConfiguration&)> change;
    bool answer;
    DeviceOutcome outcome;
  } rows[] = {
      {"a check fails", [](UnitConfiguration& g) { g.Source(CallSource::CallButt).Silent = "X"; },
       true, DeviceOutcome::NotValid},
      {"answered No", [](UnitConfiguration&) {}, false, DeviceOutcome::Declined},
      // The unit cuts a number at its first blank: it never holds this one.
      {"the unit holds something else",
       [](UnitConfiguration& g) { g.Source(CallSource::CallButt).PhNr1 = "12 34"; }, true,
       DeviceOutcome::VerifyFailed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new device for each row, so that verify compares with what this row's store left there and
    // not an earlier one's.
    Attach(Options());
    screen.green = defaults;
    row.change(screen.green);
    screen.answers = {row.answer};
    RecordedContext c = Context();
    EXPECT_EQ(StoreIntoDevice(c), row.outcome);
  }
}

// Two reads share one context and differ only in the flag. The second shows that the flag alone
// kept the file away: it writes the fixture's port 1.
TEST_F(StoreOutcomeTest, AProgramThatIsToldItsPortLeavesCommPortAlone) {
  RecordedContext c = Context();
  c.rememberPortChoice = false;
  EXPECT_EQ(ReadFromDevice(c), DeviceOutcome::Done);
  EXPECT_EQ(PortFile(), "<none>");
  c.rememberPortChoice = true;
  EXPECT_EQ(ReadFromDevice(c), DeviceOutcome::Done);
  EXPECT_EQ(PortFile(), "1\r\n");
}

}  // namespace
}  // namespace dialset::test
