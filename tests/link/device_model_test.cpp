/*
 * Tests the simulated device by itself: each test passes in bytes with a time in seconds and
 * collects the output due up to a later time. Since the tests supply the times, exact moments can
 * be compared. The other tests cover what surrounds the model: parsing a fault's name, saving the
 * records to a file and escaping traced bytes.
 */
#include "device_model.h"

#include <gtest/gtest.h>

#include "device_state_file.h"
#include "fault_mode.h"
#include "trace_log.h"

namespace dialset::sim {
namespace {

// Joins what is due up to `until` and drops the times. What was taken does not come back on the
// next call, so answers can be checked one by one.
std::string Emitted(DeviceModel& device, double until) {
  std::string all;
  for (const auto& e : device.TakeDue(until)) all += e.bytes;
  return all;
}

TEST(FaultModeParsing, NamesWithAndWithoutTheirNumber) {
  struct Case {
    const char* text;
    bool ok;
    Fault kind;
    int arg;
  } cases[] = {
      {"silent", true, Fault::Silent, 0},
      {"stop-after", true, Fault::StopAfter, 10},
      {"stop-after:3", true, Fault::StopAfter, 3},
      {"hang-up:0", true, Fault::HangUp, 0},
      {"too-slow", true, Fault::TooSlow, 11},
      {"double-marks:4", true, Fault::DoubleMarks, 4},
      {"stop-after:", false, Fault::None, 0},
      {"stop-after:x", false, Fault::None, 0},
      {"stop-after:-1", false, Fault::None, 0},
      {"Silent", false, Fault::None, 0},
      {"", false, Fault::None, 0},
  };
  for (const auto& k : cases) {
    const auto mode = ParseFaultMode(k.text);
    ASSERT_EQ(mode.has_value(), k.ok) << k.text;
    // A refused text has no mode to look at, so the kind and number in those rows are never
    // compared.
    if (!mode) continue;
    EXPECT_EQ(mode->kind, k.kind) << k.text;
    EXPECT_EQ(mode->arg, k.arg) << k.text;
  }
}

TEST(DeviceModel, StoresACompleteDownloadOnly) {
  DeviceModel device({});
  const DeviceRecords before = device.Records();
  int stored = 0;
  device.onRecordsStored = [&](const DeviceRecords&) { ++stored; };

  device.Receive("<", 0);
  EXPECT_EQ(Emitted(device, 1), "!");
  for (int n = 1; n <= 23; ++n) {
    device.Receive(std::string(24, char('A' + n)), n);
    EXPECT_EQ(Emitted(device, n + 0.5), "!") << n;
  }
  EXPECT_EQ(device.Records(), before) << "nothing changes before the 24th record";
  device.Receive(std::string(24, 'Z'), 24);
  EXPECT_EQ(Emitted(device, 30), "") << "no mark after the last record";
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(device.Records()[0], std::string(24, 'B'));
  EXPECT_EQ(device.Records()[23], std::string(24, 'Z'));
}

TEST(DeviceModel, ADownloadLeftHalfWayIsForgotten) {
  DeviceModel device({});
  device.Receive("<", 0);
  device.Receive(std::string(24, 'x'), 0.1);
  // Takes out the marks for "<" and the record, so that the check below sees only the answer to
  // "?".
  Emitted(device, 1);
  device.Receive("?", 10);  // the PC gave up long ago and polls again
  EXPECT_EQ(Emitted(device, 11), "!");
}

TEST(DeviceModel, EveryPollGetsItsOwnAnswerEvenWhileTheLastIsOnItsWay) {
  DeviceOptions options;
  options.answerSeconds = 0.03;
  DeviceModel device(options);
  device.Receive("?", 0);
  device.Receive("?", 0.01);
  // The answers fall due at 0.03 s and 0.04 s, so both are out by 0.05 s.
  EXPECT_EQ(Emitted(device, 0.05), "!!");
  device.Receive("?", 0.1);
  EXPECT_EQ(Emitted(device, 0.2), "!");
}

TEST(DeviceModel, BaudPacingSpreadsCharactersOverTheirWireTime) {
  DeviceOptions options;
  options.baudPace = true;
  options.gapSeconds = 0;
  DeviceModel device(options);
  device.Receive("^", 0);
  // "^" takes 1/960 s to arrive, then 24 characters leave one every 1/960 s.
  std::vector<double> times;
  for (const auto& e : device.TakeDue(1)) times.push_back(e.at);
  ASSERT_EQ(times.size(), 24u);
  // The first character needs 1/960 s after the one for "^", the 24th needs 24 of them: 2/960 and
  // 25/960.
  EXPECT_NEAR(times.front(), 2 / 960.0, 1e-12);
  EXPECT_NEAR(times.back(), 25 / 960.0, 1e-12);
}

TEST(DeviceStateFile, KeepsEveryCharacterOfTheRecords) {
  const auto file = std::filesystem::temp_directory_path() / "dialset_device_state_test";
  DeviceRecords records = DeviceModel::DefaultRecords();
  records[0] = std::string("\n\r\\ \x01", 5) + std::string(19, '9');
  records[23] = std::string(24, ' ');
  ASSERT_TRUE(SaveDeviceRecords(file, records));
  EXPECT_EQ(LoadDeviceRecords(file), records);
  // 100 bytes cannot hold 24 records of 24 characters, 576 in all.
  std::filesystem::resize_file(file, 100);
  EXPECT_EQ(LoadDeviceRecords(file), std::nullopt) << "a damaged file is not taken";
  std::filesystem::remove(file);
}

TEST(TraceLog, EscapesSoEveryPieceIsOneLineAndComesBackWhole) {
  const std::string bytes("a \\\r\n\x01\xff  ", 9);
  const std::string escaped = TraceLog::Escape(bytes);
  // The backslash is doubled so that a real one is not read back as the start of an escape; blanks
  // stay, also at the end.
  EXPECT_EQ(escaped, "a \\\\\\r\\n\\x01\\xff  ");
  EXPECT_EQ(TraceLog::Unescape(escaped), bytes);
}

}  // namespace
}  // namespace dialset::sim
