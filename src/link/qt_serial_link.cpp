#include "link/qt_serial_link.h"

#include <QMetaEnum>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <unistd.h>
#endif

#include "link/lock_files.h"
#include "link/open_failure.h"
#include "link/port_naming.h"
#include "model/console_text.h"

namespace dialset {

namespace {
constexpr qint64 kReceiveBufferSize = 25;

// What the line itself says at the moment of an error, by a poll that does
// not wait: a read that found nothing is reported as ReadError both when the
// line hung up and when there was merely nothing to read, and only the line
// tells the two apart ("hung up" or "nothing waiting").
std::string LineState(const QSerialPort& port) {
#ifdef Q_OS_UNIX
  pollfd line{static_cast<int>(port.handle()), POLLIN, 0};
  if (line.fd < 0 || ::poll(&line, 1, 0) < 0) return "not open";
  if (line.revents & (POLLHUP | POLLERR | POLLNVAL)) return "hung up";
  return (line.revents & POLLIN) ? "characters waiting" : "nothing waiting";
#else
  return port.isOpen() ? "open" : "not open";
#endif
}

// A lock file that another account turns into a FIFO after the look before
// the open would make the port layer's open wait for a writer for ever, on
// the window's thread. While it lives, a thread wakes such a wait once the
// open has taken far longer than any lock file's read: the open then fails as
// a busy port, and the program goes on.
class OpenWatchdog {
 public:
  OpenWatchdog()
      : thread_([this] {
          std::unique_lock lock(mutex_);
          if (ended_.wait_for(lock, kPatience, [this] { return done_; })) return;
          while (!ended_.wait_for(lock, kBetweenWakes, [this] { return done_; })) WakeLockReaders();
        }) {}
  ~OpenWatchdog() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_one();
    thread_.join();
  }
  OpenWatchdog(const OpenWatchdog&) = delete;
  OpenWatchdog& operator=(const OpenWatchdog&) = delete;

 private:
  static constexpr std::chrono::seconds kPatience{3};
  static constexpr std::chrono::milliseconds kBetweenWakes{20};
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

// One line on stderr for every error the port reports, so that a command
// whose port went away under it can be traced to the reason.
void ReportError(const QSerialPort& port, QSerialPort::SerialPortError error) {
  const char* name = QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(error);
  std::fprintf(stderr, "serial port error %s (%d) on %s: %s; the line: %s\n", name ? name : "?",
               static_cast<int>(error), ConsoleText(port.portName().toStdString()).c_str(),
               ConsoleText(port.errorString().toStdString()).c_str(), LineState(port).c_str());
}
}  // namespace

QtSerialLink::QtSerialLink(std::filesystem::path workingFolder)
    : workingFolder_(std::move(workingFolder)) {
  QObject::connect(&port_, &QSerialPort::errorOccurred,
                   [this](QSerialPort::SerialPortError error) { OnError(error); });
}

std::unique_ptr<QtSerialLink> QtSerialLink::ToDevice(std::filesystem::path device) {
  auto link = std::make_unique<QtSerialLink>(std::filesystem::path());
  link->device_ = std::move(device);
  return link;
}

QtSerialLink::~QtSerialLink() {
  Close();
}

OpenResult QtSerialLink::Open(int port) {
  if (port_.isOpen()) return OpenResult::AlreadyOpen;
  if (port < 1) return OpenResult::InvalidPort;
  const std::filesystem::path device =
      device_.empty() ? PortDevicePath(workingFolder_, port) : device_;
  port_.setPortName(QString::fromStdString(device.string()));
  port_.setBaudRate(QSerialPort::Baud9600);
  port_.setParity(QSerialPort::NoParity);
  port_.setDataBits(QSerialPort::Data8);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  port_.setReadBufferSize(kReceiveBufferSize);
  openFailureDetail_.clear();
  const int named = device_.empty() ? port : 0;
  if (const auto lock = StrangeLockOf(device)) {
    const OpenFailure failure = DescribeStrangeLock(named, device, *lock);
    openFailureDetail_ = failure.detail;
    std::fprintf(stderr, "dialset: %s\n", ConsoleText(failure.detail).c_str());
    return failure.result;
  }
  // One placed after the look above can still make the open wait; a signal
  // handler or the watchdog can then wake it (WakeLockReaders).
  ExpectLockReads(device);
  bool opened = false;
  {
    const OpenWatchdog watchdog;
    opened = port_.open(QIODevice::ReadWrite);
  }
  EndLockReads();
  if (opened) return OpenResult::Ok;
  OpenError error = OpenError::Other;
  switch (port_.error()) {
    case QSerialPort::DeviceNotFoundError:
      error = OpenError::NotFound;
      break;
    case QSerialPort::PermissionError:  // no rights, locked by another program, or busy
    case QSerialPort::OpenError:        // already open here
      error = OpenError::PermissionOrBusy;
      break;
    default:
      break;
  }
  const OpenFailure failure =
      DescribeOpenFailure(named, device, error, port_.errorString().toStdString());
  openFailureDetail_ = failure.detail;
  std::fprintf(stderr, "dialset: %s\n", ConsoleText(failure.detail).c_str());
  return failure.result;
}

void QtSerialLink::Close() {
  if (port_.isOpen()) port_.close();
}

bool QtSerialLink::IsOpen() const {
  return port_.isOpen();
}

void QtSerialLink::Send(std::string_view bytes) {
  if (!port_.isOpen() || bytes.empty()) return;
#ifdef Q_OS_UNIX
  // Straight to the driver when nothing is queued ahead of them. Through
  // QSerialPort's buffer every send would also have it watch for the line
  // to turn writable, one more wake-up of the program for each "?" of a
  // wait. What the driver does not take now, and any error, goes the usual
  // way, where QSerialPort reports it.
  if (port_.bytesToWrite() == 0) {
    const ssize_t written = ::write(static_cast<int>(port_.handle()), bytes.data(), bytes.size());
    if (written > 0) bytes.remove_prefix(static_cast<size_t>(written));
    if (bytes.empty()) return;
  }
#endif
  port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
  // Hand the bytes to the driver now rather than at the next turn of the
  // event loop: the device is waiting for them.
  port_.flush();
}

int QtSerialLink::ReceivedCount() {
  return port_.isOpen() ? static_cast<int>(port_.bytesAvailable()) : 0;
}

void QtSerialLink::DiscardInput() {
  if (port_.isOpen()) port_.clear(QSerialPort::Input);
}

std::string QtSerialLink::TakeInput() {
  if (!port_.isOpen()) return {};
  const QByteArray bytes = port_.readAll();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void QtSerialLink::OnError(QSerialPort::SerialPortError error) {
  // A failed open is told by Open itself, with its reason.
  if (error != QSerialPort::NoError && port_.isOpen()) ReportError(port_, error);
  // A pulled cable, a vanished device or a hung-up line (reads that fail or
  // find the end of the line): the port is gone, and a wait that watches
  // IsOpen must end rather than wait for characters that never come. Left
  // open, a hung-up line would also wake the event loop over and over.
  if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError) Close();
}

}  // namespace dialset
