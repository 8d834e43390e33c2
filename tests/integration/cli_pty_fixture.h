#pragma once
// dialset-cli run as a script runs it, in a test's working folder, against
// dialsim over a pseudo-terminal; the unit's records seeded and read back
// through dialsim's state file.
#include <QProcess>
#include <QStringList>
#include <fstream>
#include <iterator>
#include <string>

#include "device_state_file.h"
#include "model/parameter_list.h"
#include "model/unit_configuration.h"
#include "pty_support.h"

namespace dialset::test {

struct CliResult {
  bool finished = false;
  QProcess::ExitStatus status = QProcess::CrashExit;
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string Describe(const CliResult& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout:\n" + r.out + "\nstderr:\n" + r.err;
}

class CliPtyTest : public PtyTest {
 protected:
  // A generous limit: the longest command waits 20 s for a unit, and the
  // machine may be loaded.
  static constexpr int kCommandLimitMs = 120000;

  explicit CliPtyTest(std::string prefix) : PtyTest(std::move(prefix)) {}

  CliResult Run(const QStringList& arguments) {
    QProcess cli;
    cli.setWorkingDirectory(QString::fromStdString(folder_.string()));
    cli.start(DIALSET_CLI_PATH, arguments);
    CliResult result;
    result.finished = cli.waitForFinished(kCommandLimitMs);
    if (!result.finished) cli.kill(), cli.waitForFinished(5000);
    result.status = cli.exitStatus();
    result.exitCode = cli.exitCode();
    result.out = cli.readAllStandardOutput().toStdString();
    result.err = cli.readAllStandardError().toStdString();
    return result;
  }

  // The unit holds these records from the start.
  void SeedUnit(const ParameterList& records) {
    sim::DeviceRecords held;
    for (int n = 1; n <= kRecordCount; ++n) held[n - 1] = records[n];
    ASSERT_TRUE(sim::SaveDeviceRecords(dialsim_->StatePath(), held));
  }

  ParameterList HeldRecords() {
    ParameterList records;
    const auto held = sim::LoadDeviceRecords(dialsim_->StatePath());
    EXPECT_TRUE(held.has_value());
    if (held)
      for (int n = 1; n <= kRecordCount; ++n) records[n] = (*held)[n - 1];
    return records;
  }

  void WriteFile(const std::string& name, const std::string& content) {
    std::ofstream(folder_ / name, std::ios::binary) << content;
  }

  std::string ReadFile(const std::string& name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static ParameterList Packed(const UnitConfiguration& green) {
    ParameterList records;
    PackParameterList(green, records);
    return records;
  }
};

}  // namespace dialset::test
