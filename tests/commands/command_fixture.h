#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/device_command.h"
#include "device_model.h"
#include "model/defaults.h"
#include "support/memory_link.h"
#include "support/recorded_command.h"
#include "support/recording_screen.h"
#include "support/sim_host.h"

namespace dialset::test {

// The in-memory link with a switch that makes the device fall silent: while
// muted, nothing it sends reaches the program.
class MutableLink : public SerialLink {
 public:
  explicit MutableLink(MemoryLink& inner) : inner_(inner) {}
  bool muted = false;

  OpenResult Open(int port) override { return inner_.Open(port); }
  void Close() override { inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  void Send(std::string_view bytes) override { inner_.Send(bytes); }
  int ReceivedCount() override {
    if (muted) inner_.DiscardInput();
    return inner_.ReceivedCount();
  }
  void DiscardInput() override { inner_.DiscardInput(); }
  std::string TakeInput() override {
    return muted ? (inner_.DiscardInput(), "") : inner_.TakeInput();
  }
  std::string OpenFailureDetail() const override { return inner_.OpenFailureDetail(); }

 private:
  MemoryLink& inner_;
};

// A Green Area ready to store: the defaults of a day in 2007 with a phone
// number, a light and the site filled in.
inline UnitConfiguration PreparedGreenArea() {
  UnitConfiguration green = GreenAreaDefaults({2007, 5, 17});
  green.Source(CallSource::CallButt).PhNr1 = "0123456789";
  green.Source(CallSource::Pendant).Light = "G";
  green.FacilityName = "StMary";
  green.RoomNr = "204";
  green.SerialNr = "SN0042";
  return green;
}

// The device commands against the simulated device on simulated time, with
// a recording window and a working folder of their own.
class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    folder = std::filesystem::temp_directory_path() /
             ("dialset_commands_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    screen.portListIndex = 1;
    Attach(Options());
  }
  ~CommandTest() override { std::filesystem::remove_all(folder); }

  static sim::DeviceOptions Options(sim::Fault fault = sim::Fault::None, int arg = 0) {
    sim::DeviceOptions options;
    options.gapSeconds = 0.02;
    options.answerSeconds = 0.01;
    options.fault = {fault, arg};
    return options;
  }

  // A fresh device on the line (the window and the shared state stay).
  void Attach(sim::DeviceOptions options) {
    if (link && link->IsOpen()) link->Close();
    device = std::make_unique<sim::DeviceModel>(options);
    memoryLink = std::make_unique<MemoryLink>(host, *device);
    link = std::make_unique<MutableLink>(*memoryLink);
  }

  RecordedContext Context() {
    RecordedContext c{{screen, *link, host, state, folder}, &screen};
    c.events.Subscribe(screen);
    return c;
  }

  std::string PortFile() const {
    std::ifstream in(folder / "CommPort", std::ios::binary);
    if (!in) return "<none>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The Yellow Area a complete read of the device shows.
  UnitConfiguration YellowOf(const sim::DeviceRecords& records) const {
    ParameterList list;
    for (int n = 0; n < sim::kDeviceRecordCount; ++n) list[n + 1] = records[n];
    return UnpackToYellowArea(list);
  }

  std::string Sent() const { return memoryLink->SentBytes(); }

  // What holds after every device command, whatever its outcome.
  void ExpectAtRest() {
    EXPECT_FALSE(link->IsOpen()) << "the port is closed";
    EXPECT_TRUE(screen.commandsEnabled) << "the command buttons are enabled";
    EXPECT_EQ(screen.status, "") << "the status line is empty";
    EXPECT_TRUE(screen.flags.AllLowered()) << "the indicator flags are lowered";
    for (const auto& [element, shown] : screen.visible)
      EXPECT_TRUE(shown) << "indicator element " << static_cast<int>(element) << " is shown";
  }

  static std::vector<std::string> UploadStatuses() {
    std::vector<std::string> s{"Trying to Connect! ", "Uploading Data.."};
    for (int n = 1; n <= 24; ++n) s.push_back("Uploading Parameter Nr = " + std::to_string(n));
    s.push_back("");
    return s;
  }

  std::filesystem::path folder;
  SimHost host;
  RecordingScreen screen;
  DeviceState state;
  std::unique_ptr<sim::DeviceModel> device;
  std::unique_ptr<MemoryLink> memoryLink;
  std::unique_ptr<MutableLink> link;
};

}  // namespace dialset::test
