#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>

#include "link/host.h"
#include "link/qt_host.h"
#include "support/dialsim_process.h"
#include "support/recording_screen.h"

namespace dialset::test {

// Whether this system offers pseudo-terminals; a test over one skips where
// it does not.
inline bool PseudoTerminalsWork() {
  const int fd = posix_openpt(O_RDWR | O_NOCTTY);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// A fresh, empty working folder of the running test: its name holds the
// prefix, this process's id and the test's own name, so tests that run side
// by side never share one.
inline std::filesystem::path FreshTestFolder(const std::string& prefix) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = prefix + "_" + std::to_string(getpid());
  if (test) name += std::string("_") + test->test_suite_name() + "_" + test->name();
  for (char& ch : name)
    if (ch == '/') ch = '_';
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// The window's 100 ms timer for a test without a window: it raises the poll
// tick and wakes the waits.
inline void StartWindowTimer(QTimer& timer, Host& host) {
  timer.setTimerType(Qt::PreciseTimer);  // as the window's
  timer.setInterval(100);
  QObject::connect(&timer, &QTimer::timeout, [&host] { host.SetPollTick(); });
  timer.start();
}

// A test over a real pseudo-terminal: its own working folder, dialsim ready
// to start there, the real host with the window's timer, and a recording
// screen. A fixture that brings its own link drops it in its TearDown before
// this one's.
class PtyTest : public ::testing::Test {
 protected:
  // `prefix` names the test's working folder.
  explicit PtyTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    if (!PseudoTerminalsWork()) GTEST_SKIP() << "this system offers no pseudo-terminals";
    folder_ = FreshTestFolder(prefix_);
    dialsim_ = std::make_unique<DialsimProcess>(DIALSIM_PATH, folder_);
    StartWindowTimer(ticker_, host_);
  }

  void TearDown() override {
    dialsim_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  void StartDialsim(const QStringList& arguments = {}) {
    std::string error;
    ASSERT_TRUE(dialsim_->Start(arguments, error)) << error;
  }

  std::filesystem::path folder_;
  std::unique_ptr<DialsimProcess> dialsim_;
  QtHost host_;
  QTimer ticker_;
  RecordingScreen screen_;

 private:
  std::string prefix_;
};

}  // namespace dialset::test
