// The representative rows of the fault matrix in real time: the real window
// (offscreen), the real serial link over a pseudo-terminal, and dialsim
// playing the misbehaving unit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QTimer>
#include <filesystem>
#include <memory>

#include "device_state_file.h"
#include "fault_matrix_window.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "pty_support.h"
#include "support/dialsim_process.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// A roomy pause between the unit's pieces. The PC empties its buffer before
// each record, so a PC held up longer than the pause loses the next record:
// on a machine busy with other work, 70 ms was seen to be too short.
constexpr double kGap = 0.12;
constexpr double kWatchdogSeconds = 5;

class FaultMatrixPtyTest : public ::testing::TestWithParam<FaultRow> {
 protected:
  void SetUp() override {
    if (!PseudoTerminalsWork()) GTEST_SKIP() << "this system offers no pseudo-terminals";
    folder_ = FreshTestFolder("dialset_matrix_pty");
    ChooseCom1(folder_);
    const FaultRow& row = GetParam();
    QStringList arguments{"--gap", QString::number(kGap * 1000), "--version",
                          QString::fromStdString(row.deviceVersion)};
    if (!row.fault.empty()) arguments += {"--fault", QString::fromStdString(row.fault)};
    dialsim_ = std::make_unique<DialsimProcess>(DIALSIM_PATH, folder_);
    std::string error;
    ASSERT_TRUE(dialsim_->Start(arguments, error)) << error;
  }

  void TearDown() override {
    if (dialsim_) {
      EXPECT_TRUE(dialsim_->Stop());
    }
    fs::remove_all(folder_);
  }

  // What the unit holds: its state file once a download completed, else
  // the records it started with.
  sim::DeviceRecords UnitRecords() const {
    const auto stored = sim::LoadDeviceRecords(dialsim_->StatePath());
    return stored ? *stored : sim::DeviceModel::DefaultRecords();
  }

  fs::path folder_;
  std::unique_ptr<DialsimProcess> dialsim_;
};

TEST_P(FaultMatrixPtyTest, EndsAtRestWithItsMessages) {
  const FaultRow& row = GetParam();
  QtHost host;
  QtSerialLink link(folder_);
  MatrixWindow w(host, link, folder_, row.answerYes);
  w.PrepareGreenArea();

  RowRun run;
  run.pacing = PacingAllowance(row.command, kGap);
  run.lateness = kWatchdogSeconds - 2;
  run.yellowBefore = w.Window().ReadArea(Area::Yellow);
  run.greenBefore = w.Window().ReadArea(Area::Green);
  run.unitBefore = UnitRecords();

  const double start = host.Now();
  // A command still waiting well past its limit is pulled off the line, so
  // a hang shows as a failed row rather than a stuck suite.
  QTimer watchdog;
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    if (host.Now() - start > row.limitSeconds + run.pacing + kWatchdogSeconds) link.Close();
  });
  watchdog.start(100);
  w.Press(row.command);
  run.seconds = host.Now() - start;
  watchdog.stop();

  run.portOpen = link.IsOpen();
  run.unitAfter = UnitRecords();
  run.receivedByUnit = dialsim_->Received();
  CheckRow(row, w, run);
}

INSTANTIATE_TEST_SUITE_P(Representative, FaultMatrixPtyTest, ::testing::ValuesIn(PtyRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace dialset::test
