#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "device_model.h"
#include "fault_matrix_rows.h"
#include "link/host.h"
#include "link/serial_link.h"
#include "seams/device_state.h"
#include "window/main_window.h"

namespace dialset::test {

// The real window (offscreen) with the device commands behind its buttons,
// started in `folder` with COM1 chosen. Every message and question is
// recorded; questions get the row's answer.
class MatrixWindow {
 public:
  MatrixWindow(Host& host, SerialLink& link, const std::filesystem::path& folder, bool answerYes);

  MainWindow& Window() { return window_; }
  const std::vector<Shown>& ShownMessages() const { return shown_; }
  bool ProgramEnded() const { return ended_; }

  // Gives the Green Area values the unit does not hold yet, so that only a
  // store that happened can be proved.
  void PrepareGreenArea();
  // Clicks the command's button; returns when the command has ended.
  void Press(Command command);

 private:
  DeviceState state_;
  std::vector<Shown> shown_;
  bool ended_ = false;
  MainWindow window_;
};

// A row's run, seen from outside once the click has returned.
struct RowRun {
  double seconds = 0;  // from the click to its return, on the host's clock
  double pacing = 0;   // the unit's own pacing over the command
  // How late the end may come past the limit and the pacing: exact on
  // simulated time; over a real line, room for a loaded machine that still
  // tells a hang (cut off by the watchdog) from a slow end.
  double lateness = 1.0;
  bool portOpen = true;  // the port as the command left it
  UnitConfiguration yellowBefore, greenBefore;
  sim::DeviceRecords unitBefore, unitAfter;
  std::string receivedByUnit;  // every character the unit received, in order
};

// Writes a port setting file choosing COM1, as a technician's folder holds.
void ChooseCom1(const std::filesystem::path& folder);

// Asserts what every row must show: the exact messages and no false
// success, the port closed, all eight command buttons enabled, the status
// line empty, the indicator flags lowered, the Green Area kept, the unit and
// the Yellow Area as the outcome leaves them, and the time limit kept.
void CheckRow(const FaultRow& row, MatrixWindow& window, const RowRun& run);

}  // namespace dialset::test
