// The real serial link over a pseudo-terminal to dialsim, in real time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QTimer>
#include <memory>

#include "device_model.h"
#include "device_state_file.h"
#include "link/protocol.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "pty_support.h"
#include "support/dialsim_process.h"
#include "support/recording_screen.h"
#include "support/shown_protocol.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

sim::DeviceRecords KnownRecords() {
  sim::DeviceRecords records;
  for (int n = 1; n <= sim::kDeviceRecordCount; ++n) {
    records[n - 1] = "device record " + std::to_string(n);
    records[n - 1].resize(sim::kDeviceRecordLength, n % 3 ? ' ' : '*');
  }
  return records;
}

class LinkOverPtyTest : public PtyTest {
 protected:
  LinkOverPtyTest() : PtyTest("dialset_pty") {}

  void SetUp() override {
    PtyTest::SetUp();
    if (IsSkipped()) return;
    link_ = std::make_unique<QtSerialLink>(folder_);
  }

  void TearDown() override {
    link_.reset();
    if (dialsim_) {
      EXPECT_TRUE(dialsim_->Stop()) << "dialsim ends cleanly on SIGTERM";
      std::error_code ec;
      EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dialsim_->LinkPath(), ec)))
          << "and removes its link";
    }
    PtyTest::TearDown();
  }

  // The protocol's steps shown as a device command shows them.
  LinkContext Context() { return shown_.Context(*link_, host_, list_); }
  VersionAnswer ReadDeviceVersion(LinkContext& c, double limitSeconds,
                                  std::string_view requestStatus) {
    return shown_.ReadDeviceVersion(c, limitSeconds, requestStatus);
  }
  DownloadResult DownloadParameterList(LinkContext& c) { return shown_.DownloadParameterList(c); }

  std::unique_ptr<QtSerialLink> link_;
  ParameterList list_;
  ShownProtocol shown_{screen_};
};

TEST_F(LinkOverPtyTest, VersionExchangeAndACompleteUpload) {
  ASSERT_TRUE(sim::SaveDeviceRecords(folder_ / "device.state", KnownRecords()));
  StartDialsim();
  ASSERT_EQ(link_->Open(1), OpenResult::Ok);
  LinkContext c = Context();

  ASSERT_EQ(WaitForReady(c, 10), ReadyResult::Ready);
  const VersionAnswer version = ReadDeviceVersion(c, 5, "reading the version");
  ASSERT_EQ(version.result, VersionResult::Received);
  EXPECT_EQ(version.text, "Version 24.2");
  EXPECT_TRUE(CompareSoftVersions(version.text, screen_.PcSoftVersion()));
  ASSERT_EQ(WaitForReady(c, 20), ReadyResult::Ready);
  ASSERT_EQ(UploadParameterList(c), UploadResult::Complete);
  link_->Close();

  const auto records = KnownRecords();
  for (int n = 1; n <= kRecordCount; ++n) EXPECT_EQ(list_[n], records[n - 1]) << n;
  EXPECT_EQ(screen_.Statuses().back(), "Uploading Parameter Nr = 24");
  EXPECT_EQ(dialsim_->Received(), "?^?>");
}

TEST_F(LinkOverPtyTest, ACompleteDownloadReachesTheDeviceByteForByte) {
  StartDialsim();
  for (int n = 1; n <= kRecordCount; ++n) {
    list_[n] = "stored " + std::to_string(n * 7919);
    list_[n].resize(kRecordLength, ' ');
  }
  ASSERT_EQ(link_->Open(1), OpenResult::Ok);
  LinkContext c = Context();

  EXPECT_EQ(DownloadParameterList(c), DownloadResult::Completed);
  EXPECT_FALSE(link_->IsOpen());

  std::string records;
  for (int n = 1; n <= kRecordCount; ++n) records += list_[n];
  const std::string received = dialsim_->Received();
  const auto request = received.find('<');
  ASSERT_NE(request, std::string::npos);
  EXPECT_EQ(received.substr(0, request), std::string(request, '?'));
  EXPECT_EQ(received.substr(request + 1), records);
  const auto stored = sim::LoadDeviceRecords(dialsim_->StatePath());
  ASSERT_TRUE(stored.has_value());
  for (int n = 1; n <= kRecordCount; ++n) EXPECT_EQ((*stored)[n - 1], list_[n]) << n;
  EXPECT_TRUE(screen_.Messages().empty());
}

TEST_F(LinkOverPtyTest, ASilentDeviceTimesOutAfterAPollEveryTick) {
  StartDialsim({"--fault", "silent"});
  ASSERT_EQ(link_->Open(1), OpenResult::Ok);
  LinkContext c = Context();
  const double start = host_.Now();

  // Every return from the event loop's sleep, the program's own included.
  long wakeUps = 0;
  const QMetaObject::Connection counting = QObject::connect(
      QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakeUps; });
  EXPECT_EQ(WaitForReady(c, 1.5), ReadyResult::TimedOut);
  QObject::disconnect(counting);

  // A loaded machine may wake late and let ticks pass, never poll faster:
  // at most one "?" per tick interval of the wait, and polls all through it.
  const double waited = host_.Now() - start;
  EXPECT_GE(waited, 1.5);
  EXPECT_LT(waited, 4.5) << "the wait ends at its limit, not long after";
  const std::string polls = dialsim_->Received();
  EXPECT_EQ(polls, std::string(polls.size(), '?'));
  EXPECT_GE(polls.size(), 3u);
  EXPECT_LE(polls.size(), static_cast<size_t>(waited / 0.1) + 1);
  // The wait sleeps from tick to tick: the "?" goes out on the tick and
  // leaves the port nothing to watch for. A guard timer beside the ticks, a
  // wake-up at the end of each interval or one for the port turning
  // writable after each "?" would each add about one a tick.
  EXPECT_LE(wakeUps, static_cast<long>(waited / 0.1) * 3 / 2 + 4);
}

TEST_F(LinkOverPtyTest, AHangUpInTheMiddleOfAnUploadEndsItWithThePortClosed) {
  StartDialsim({"--fault", "hang-up:6"});
  ASSERT_EQ(link_->Open(1), OpenResult::Ok);
  LinkContext c = Context();
  ASSERT_EQ(WaitForReady(c, 10), ReadyResult::Ready);
  const double start = host_.Now();

  EXPECT_EQ(UploadParameterList(c), UploadResult::PortClosed);

  EXPECT_FALSE(link_->IsOpen());
  EXPECT_LT(host_.Now() - start, 5.0) << "seen at once, not at the 10 s limit";
  EXPECT_EQ(screen_.Statuses().back(), "Uploading Parameter Nr = 6");

  // The device is back on a fresh line under the same name.
  ASSERT_EQ(link_->Open(1), OpenResult::Ok);
  EXPECT_EQ(WaitForReady(c, 5), ReadyResult::Ready);
}

TEST_F(LinkOverPtyTest, ANonexistentPortAndABusyPortAreToldApart) {
  StartDialsim();
  fs::create_symlink(folder_ / "no-such-device", folder_ / "COM7");
  EXPECT_EQ(link_->Open(7), OpenResult::InvalidPort);
  EXPECT_FALSE(link_->IsOpen());

  ASSERT_EQ(link_->Open(1), OpenResult::Ok);
  QtSerialLink other(folder_);
  EXPECT_EQ(other.Open(1), OpenResult::AlreadyOpen);
  EXPECT_FALSE(other.IsOpen());
  EXPECT_TRUE(link_->IsOpen()) << "the first holder keeps the port";
}

}  // namespace
}  // namespace dialset::test
