#pragma once
// dialset-cli left running, as a batch over many units runs: its lines read
// as they come, a signal sent, its end awaited. Killed if a test leaves it
// running.
#include <signal.h>

#include <QProcess>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace dialset::test {

class RunningCli {
 public:
  // Generous: a store takes a few seconds, a look at the unit one or two,
  // and the machine may be loaded.
  static constexpr std::chrono::seconds kLineLimit{90};

  ~RunningCli() { Kill(); }

  // Starts it afresh in `folder`, forgetting what an earlier run printed.
  bool Start(const std::filesystem::path& folder, const QStringList& arguments) {
    printed_.clear();
    process_.setWorkingDirectory(QString::fromStdString(folder.string()));
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(DIALSET_CLI_PATH, arguments);
    return process_.waitForStarted(10000);
  }

  // The whole lines printed so far.
  std::vector<std::string> Lines() {
    printed_ += process_.readAllStandardOutput().toStdString();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = printed_.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(printed_.substr(start, end - start));
    return lines;
  }

  // The lines printed, after waiting until there are `count`, the program
  // has ended or the limit has passed.
  std::vector<std::string> AwaitLines(size_t count) {
    const auto giveUp = std::chrono::steady_clock::now() + kLineLimit;
    for (;;) {
      const std::vector<std::string> lines = Lines();
      if (lines.size() >= count || process_.state() == QProcess::NotRunning ||
          std::chrono::steady_clock::now() >= giveUp)
        return lines;
      process_.waitForReadyRead(200);
    }
  }

  // True when it ended by itself within the limit; its last lines are read.
  bool AwaitEnd(std::chrono::milliseconds limit = kLineLimit) {
    return AwaitStop(limit) && process_.exitStatus() == QProcess::NormalExit;
  }

  // True when it ended within the limit, by itself or killed; its last lines
  // are read.
  bool AwaitStop(std::chrono::milliseconds limit) {
    if (!process_.waitForFinished(static_cast<int>(limit.count()))) return false;
    Lines();
    return true;
  }

  bool Signal(int signal) { return ::kill(static_cast<pid_t>(process_.processId()), signal) == 0; }

  int ExitCode() const { return process_.exitCode(); }
  const std::string& Printed() const { return printed_; }

  void Kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
  }

 private:
  QProcess process_;
  std::string printed_;
};

}  // namespace dialset::test
