#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device_model.h"
#include "link/protocol.h"
#include "support/memory_link.h"
#include "support/recording_screen.h"
#include "support/shown_protocol.h"
#include "support/sim_host.h"

namespace dialset::test {

// The protocol operations against the simulated device, joined in memory,
// on simulated time. Connect() opens the port; nothing is sent yet.
class ProtocolTest : public ::testing::Test {
 protected:
  // The device's pause before each answer and between upload records.
  static constexpr double kGap = 0.02;

  static sim::DeviceOptions Options(sim::Fault fault = sim::Fault::None, int arg = 0) {
    sim::DeviceOptions options;
    options.gapSeconds = kGap;
    options.answerSeconds = kGap;
    options.fault = {fault, arg};
    return options;
  }

  void Connect(sim::DeviceOptions options = Options()) {
    device = std::make_unique<sim::DeviceModel>(options);
    link = std::make_unique<MemoryLink>(host, *device);
    ASSERT_EQ(link->Open(1), OpenResult::Ok);
  }
  void Connect(sim::Fault fault, int arg = 0) { Connect(Options(fault, arg)); }

  // The protocol's steps shown as a device command shows them, on the
  // recording screen.
  LinkContext Context() { return shown.Context(*link, host, list); }
  VersionAnswer ReadDeviceVersion(LinkContext& c, double limitSeconds,
                                  std::string_view requestStatus) {
    return shown.ReadDeviceVersion(c, limitSeconds, requestStatus);
  }
  DownloadResult DownloadParameterList(LinkContext& c) { return shown.DownloadParameterList(c); }
  DownloadResult DownloadParameterList(LinkContext& c, int& recordsSent) {
    return shown.DownloadParameterList(c, recordsSent);
  }

  // The times at which `bytes` was sent, piece by piece.
  std::vector<double> TimesSent(const std::string& bytes) const {
    std::vector<double> times;
    for (const auto& piece : link->sent)
      if (piece.bytes == bytes) times.push_back(piece.at);
    return times;
  }

  SimHost host;
  RecordingScreen screen;
  ShownProtocol shown{screen};
  ParameterList list;
  std::unique_ptr<sim::DeviceModel> device;
  std::unique_ptr<MemoryLink> link;
};

}  // namespace dialset::test
