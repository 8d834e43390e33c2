/*
 * Runs the simulator as a child process and reads back what it logged. Start hands it the paths of
 * its link, state file and log, all inside folder_, and returns true once the link is there. Stop
 * ends it. Log and Received parse the log file afresh on each call, so they keep no copy that
 * could grow stale.
 */
#include "support/dialsim_process.h"

#include <QThread>
#include <chrono>
#include <fstream>

#include "trace_log.h"

namespace dialset::test {

namespace fs = std::filesystem;

bool DialsimProcess::Start(const QStringList& extraArguments, std::string& error) {
  QStringList arguments{"--link",  QString::fromStdString(LinkPath().string()),
                        "--state", QString::fromStdString(StatePath().string()),
                        "--log",   QString::fromStdString((folder_ / "dialsim.log").string())};
  arguments += extraArguments;
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(QString::fromStdString(program_), arguments);
  if (!process_.waitForStarted(5000)) {
    error = "dialsim did not start: " + process_.errorString().toStdString();
    return false;
  }
  // A started process may not have made its link yet, so the folder is looked at every 5 ms for up
  // to 5 seconds.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < giveUp) {
    std::error_code ec;
    // symlink_status looks at the link itself, so its target need not exist.
    if (fs::is_symlink(fs::symlink_status(LinkPath(), ec))) return true;
    if (process_.state() == QProcess::NotRunning) break;
    QThread::msleep(5);
  }
  error = "dialsim made no link at " + LinkPath().string();
  return false;
}

bool DialsimProcess::Stop() {
  // A process that has already ended counts as success, so the destructor may call this after an
  // explicit Stop.
  if (process_.state() == QProcess::NotRunning) return true;
  process_.terminate();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished(1000);
    return false;
  }
  return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

std::vector<DialsimProcess::LogLine> DialsimProcess::Log() const {
  std::vector<LogLine> lines;
  std::ifstream in(folder_ / "dialsim.log", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // A line is the time, the kind and perhaps escaped bytes: "1.25 in 12A" has spaces at 4 and 7,
    // giving 1.25, "in" and "12A". Without a second space, the length passed to substr is huge and
    // the kind runs to the line's end.
    const auto first = line.find(' ');
    if (first == std::string::npos) continue;
    const auto second = line.find(' ', first + 1);
    LogLine l;
    l.at = std::stod(line.substr(0, first));
    l.what = line.substr(first + 1, second - first - 1);
    if (second != std::string::npos) l.bytes = sim::TraceLog::Unescape(line.substr(second + 1));
    lines.push_back(l);
  }
  return lines;
}

std::string DialsimProcess::Received() const {
  std::string all;
  for (const auto& l : Log())
    if (l.what == "in") all += l.bytes;
  return all;
}

}  // namespace dialset::test
