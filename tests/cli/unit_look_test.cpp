// One look of the batch at the port, on simulated time against the simulated
// unit: a unit pulled in the middle of the look's read ends the look soon.
#include "cli/unit_look.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "device_model.h"
#include "support/memory_link.h"
#include "support/sim_host.h"

namespace dialset::test {
namespace {

struct LookCase {
  const char* name;
  sim::Fault fault;
  int arg;
  bool answers;
  bool records;
  int recordsBeforeFailure;
  double longestSeconds;  // of simulated time
};

class OneLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(OneLook, EndsAsSoonAsTheUnitTellsWhatItIs) {
  const LookCase& c = GetParam();
  sim::DeviceOptions options;
  options.fault = {c.fault, c.arg};
  sim::DeviceModel device(options);
  SimHost host;
  MemoryLink link(host, device);
  host.SetPollTick();
  const double start = host.Now();
  // Any path that exists stands for the adapter.
  const UnitLook look =
      LookAtUnit(link, host, std::filesystem::temp_directory_path(), 1, /*readRecords=*/true);
  EXPECT_EQ(look.answers, c.answers);
  EXPECT_EQ(look.records.has_value(), c.records);
  EXPECT_EQ(look.recordsBeforeFailure, c.recordsBeforeFailure);
  EXPECT_LT(host.Now() - start, c.longestSeconds);
  EXPECT_FALSE(link.IsOpen());
  if (c.records) {
    EXPECT_EQ((*look.records)[0], device.Records()[0]);
    EXPECT_EQ((*look.records)[23], device.Records()[23]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneLook,
    ::testing::Values(
        LookCase{"AUnitThatAnswersIsRead", sim::Fault::None, 0, true, true, 0, 3.0},
        // Pulled after five records: quiet, the look ends within about a
        // second of the last record rather than the upload's ten.
        LookCase{"AUnitPulledInTheMiddleOfTheRead", sim::Fault::StopAfter, 5, true, false, 5, 3.0},
        LookCase{"NoUnit", sim::Fault::Silent, 0, false, false, 0, 3.0},
        // Slow but never quiet for a second: read whole.
        LookCase{"ASlowUnitIsReadWhole", sim::Fault::TooSlow, 8, true, true, 0, 12.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dialset::test
