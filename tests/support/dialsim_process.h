#pragma once
#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

namespace dialset::test {

// dialsim running in a folder of its own with its link at COM1 there, its
// records in "device.state" and its log in "dialsim.log". Ends with the
// object, by SIGTERM.
class DialsimProcess {
 public:
  DialsimProcess(std::string program, const std::filesystem::path& folder)
      : program_(std::move(program)), folder_(folder) {}
  ~DialsimProcess() { Stop(); }

  // Starts it with these extra arguments and waits for its link; false
  // (with the reason in `error`) when it does not come up.
  bool Start(const QStringList& extraArguments, std::string& error);
  // SIGTERM, then waits for the end; true when it ended cleanly.
  bool Stop();

  // 0 when it is not running.
  qint64 ProcessId() const { return process_.processId(); }
  std::filesystem::path LinkPath() const { return folder_ / "COM1"; }
  std::filesystem::path StatePath() const { return folder_ / "device.state"; }

  struct LogLine {
    double at;
    std::string what;  // "in", "out", "hang-up", "unplugged" or "plugged"
    std::string bytes;
  };
  std::vector<LogLine> Log() const;
  // Everything dialsim received, in order.
  std::string Received() const;

 private:
  std::string program_;
  std::filesystem::path folder_;
  QProcess process_;
};

}  // namespace dialset::test
