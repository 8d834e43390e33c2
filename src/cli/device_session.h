#pragma once
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "cli/cli_arguments.h"
#include "cli/console_screen.h"
#include "cli/device_path_history.h"
#include "cli/signal_watch.h"
#include "cli/stoppable_link.h"
#include "cli/unit_look.h"
#include "commands/device_command.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "link/port_naming.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "model/dates.h"
#include "model/versions.h"
#include "seams/device_state.h"

namespace dialset {

// The pause between two looks of the batch at the port.
inline constexpr double kPresenceInterval = 1.0;

CalendarDate Today();
void Print(std::FILE* out, std::string_view text);
int ExitCodeOf(DeviceOutcome outcome);
// A batch line's verdict: "verified" or "FAILED: ...".
std::string VerdictOf(DeviceOutcome outcome);

// Everything a device command runs with: the console, the real host with the
// window's 100 ms tick, the port, the working folder's history as the window
// keeps it, and Ctrl-C turned into a stop of the port.
class DeviceSession {
 public:
  // A step of the history's check after a console command: short, as the
  // console's user waits for the prompt.
  static constexpr std::chrono::milliseconds kConsoleCheckStep{300};

  DeviceSession(const PortArgument& port, const std::filesystem::path& folder, std::FILE* err,
                bool terminal)
      : screen(err, terminal),
        link(port.com > 0 ? std::make_unique<QtSerialLink>(folder)
                          : QtSerialLink::ToDevice(port.device)),
        port_(port),
        folder_(folder),
        history_(folder),
        devicePathHistory_(history_, port.device),
        recorder_(*History(), folder),
        signals_([this] { link.Stop(); }) {
    ticker_.setTimerType(Qt::PreciseTimer);  // steady, as the window's tick
    ticker_.setInterval(100);
    QObject::connect(&ticker_, &QTimer::timeout, [this] { host.SetPollTick(); });
    ticker_.start();
    // The window's tick has long been running when a command starts; here
    // the first poll need not wait for one.
    host.SetPollTick();
  }

  // The history file is read through a step further once the command's own
  // event is written, never before: a history of any size takes the event.
  ~DeviceSession() {
    if (!Interrupted() && !history_.LastRecordedUuid().empty())
      history_.CheckSomeMore(kConsoleCheckStep);
  }
  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;

  DeviceCommandContext Context() {
    // The window's port choice in "CommPort" stays as the window left it.
    DeviceCommandContext c{.person = screen,
                           .link = link,
                           .host = host,
                           .state = state,
                           .folder = folder_,
                           .rememberPortChoice = false};
    // The console renders the command; the history keeps it.
    c.events.Subscribe(screen);
    c.events.Subscribe(recorder_);
    for (CommandListener* listener : listeners_) c.events.Subscribe(*listener);
    return c;
  }

  // What a device command is asked, as the window would ask it with this
  // port chosen: to store `configuration`, if it is a STORE.
  DeviceRequest Request(const UnitConfiguration& configuration = {}) const {
    return {PortListIndex(), configuration, kPcSoftVersionText, {}};
  }

  // Follows every command after the console and the history; stays the
  // caller's.
  void AddListener(CommandListener& listener) { listeners_.push_back(&listener); }
  HistoryStore& Store() { return history_; }
  HistoryRecorder& Recorder() { return recorder_; }

  bool Interrupted() const { return link.Stopped(); }

  HistorySink* History() {
    if (port_.com > 0) return &history_;
    return &devicePathHistory_;
  }

  // Whether a unit answers a poll now and, when asked, what it holds. The
  // port is closed again after.
  UnitLook LookAtUnit(bool readRecords) {
    const std::filesystem::path device =
        port_.com > 0 ? PortDevicePath(folder_, port_.com) : port_.device;
    state.ChosenPort = PortListIndex();
    return dialset::LookAtUnit(link, host, device, state.ChosenPort, readRecords);
  }

  // Lets events run for a while, or until a signal.
  void Pause(double seconds) {
    const double until = host.Now() + seconds;
    while (!Interrupted() && host.Now() < until) host.LetEventsRunUntil(until);
  }

  ConsoleScreen screen;
  QtHost host;
  StoppableLink link;
  DeviceState state;

 private:
  // A device path stands in the port list as COM1: the link leads every
  // number to it.
  int PortListIndex() const { return port_.com > 0 ? port_.com : 1; }

  PortArgument port_;
  std::filesystem::path folder_;
  // Its problems are told on stderr by the store itself; they change neither
  // a command's output nor its exit code.
  HistoryStore history_;
  DevicePathHistory devicePathHistory_;
  HistoryRecorder recorder_;
  QTimer ticker_;
  SignalWatch signals_;
  std::vector<CommandListener*> listeners_;
};

// The exit code of a device command, 130 after a signal.
int Finish(DeviceSession& session, DeviceOutcome outcome);

}  // namespace dialset
