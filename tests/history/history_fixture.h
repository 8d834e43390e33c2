#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_fixture.h"
#include "commands/read_from_device.h"
#include "commands/store_into_device.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "model/defaults.h"

namespace dialset::test {

// The device commands on simulated time against the simulated device, with
// the history kept in a real SQLite file in the test's working folder.
class HistoryTest : public CommandTest {
 protected:
  HistoryTest() {
    screen.green = PreparedGreenArea();
    host.SetPollTick();
  }

  HistoryStore& History() {
    if (!history) {
      history = std::make_unique<HistoryStore>(folder);
      history->SetProblemHandler(
          [this](const std::string& problem) { problems.push_back(problem); });
    }
    return *history;
  }

  DeviceCommandContext Recorded() {
    DeviceCommandContext c = Context();
    recorder.emplace(History(), folder);
    c.events.Subscribe(*recorder);
    return c;
  }
  void Read() {
    DeviceCommandContext c = Recorded();
    ReadFromDevice(c);
  }
  void Store() {
    DeviceCommandContext c = Recorded();
    StoreIntoDevice(c);
  }

  // The events as a fresh look at the file finds them, newest first.
  std::vector<StoredEvent> EventsOnDisk() const {
    HistoryStore fresh(folder);
    return fresh.Events();
  }

  std::vector<std::string> Packed(const UnitConfiguration& green) const {
    ParameterList list;
    PackParameterList(green, list);
    std::vector<std::string> records;
    for (int n = 1; n <= 24; ++n) records.push_back(list[n]);
    return records;
  }
  static std::vector<std::string> Vector(const sim::DeviceRecords& records) {
    return {records.begin(), records.end()};
  }

  std::string Bytes(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path DbFile() const { return folder / HistoryStore::kFileName; }

  std::unique_ptr<HistoryStore> history;
  std::optional<HistoryRecorder> recorder;  // the history's listener of the last command
  std::vector<std::string> problems;
};

}  // namespace dialset::test
