// dialsim: the simulated dialler on a pseudo-terminal, for trying DialSet
// and for its integration tests without the real unit.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "device_model.h"
#include "device_state_file.h"
#include "fault_mode.h"
#include "pty_line.h"
#include "trace_log.h"

namespace {

using namespace dialset::sim;

struct Arguments {
  std::string link;
  std::string stateFile;
  std::string logFile;
  DeviceOptions device;
};

void PrintHelp() {
  std::printf(
      "Usage: dialsim --link PATH [options]\n"
      "\n"
      "Plays the dialler on a pseudo-terminal. The PC end of the line is reached\n"
      "through a link made at PATH: run it in DialSet's working folder with\n"
      "--link COM1 and DialSet's COM1 talks to it. Ends on Ctrl-C or SIGTERM and\n"
      "removes the link.\n"
      "\n"
      "Options:\n"
      "  --link PATH       where to make the link to the PC end (required)\n"
      "  --state FILE      keep the 24 records in FILE across runs (read at start,\n"
      "                    written after every complete download); without it the\n"
      "                    device starts from default records every time\n"
      "  --version TEXT    the software version the device reports (\"%s\")\n"
      "  --answer MS       pause before the \"!\" that answers \"?\", in milliseconds (1)\n"
      "  --gap MS          pause before the version record, between upload records\n"
      "                    and before each \"!\" of a download, in milliseconds (35)\n"
      "  --baud-pace       let every character take its time on the wire, as at\n"
      "                    9600 baud (about 1.04 ms a character)\n"
      "  --fault MODE[:K]  misbehave in one way:\n"
      "%s"
      "                    other-version     reports \"Version 24.3\" (like --version)\n"
      "  --log FILE        write every character received and sent, one line per\n"
      "                    piece: monotonic seconds, in/out, the characters with\n"
      "                    \\\\, \\r, \\n and other control characters as \\xNN\n"
      "  --help            show this text\n"
      "\n"
      "Signals play a technician at a batch station, with the adapter and its line\n"
      "left in place: SIGUSR1 unplugs the unit (nothing answers, what the PC sends\n"
      "is lost); SIGUSR2 plugs in the next unit, a fresh one that holds default\n"
      "records (written to the --state file at once).\n",
      std::string(dialset::kUnitSoftVersion).c_str(), FaultModeHelp().c_str());
}

std::optional<Arguments> Parse(int argc, char** argv) {
  Arguments a;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "dialsim: %s needs a value\n", option.c_str());
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    if (option == "--help" || option == "-h") {
      PrintHelp();
      std::exit(0);
    } else if (option == "--baud-pace") {
      a.device.baudPace = true;
    } else if (option == "--link" || option == "--state" || option == "--log" ||
               option == "--version" || option == "--gap" || option == "--answer" ||
               option == "--fault") {
      const auto v = value();
      if (!v) return std::nullopt;
      if (option == "--link") a.link = *v;
      if (option == "--state") a.stateFile = *v;
      if (option == "--log") a.logFile = *v;
      if (option == "--version") a.device.version = *v;
      if (option == "--gap" || option == "--answer") {
        char* end = nullptr;
        const double ms = std::strtod(v->c_str(), &end);
        if (end == v->c_str() || *end != '\0' || !(ms >= 0) || ms > 60000) {
          std::fprintf(stderr, "dialsim: %s wants milliseconds from 0 to 60000\n", option.c_str());
          return std::nullopt;
        }
        (option == "--gap" ? a.device.gapSeconds : a.device.answerSeconds) = ms / 1000.0;
      }
      if (option == "--fault") {
        if (*v == "other-version") {
          a.device.version = "Version 24.3";
          continue;
        }
        const auto mode = ParseFaultMode(*v);
        if (!mode) {
          std::fprintf(stderr, "dialsim: unknown fault \"%s\" (see --help)\n", v->c_str());
          return std::nullopt;
        }
        a.device.fault = *mode;
      }
    } else {
      std::fprintf(stderr, "dialsim: unknown option \"%s\" (see --help)\n", option.c_str());
      return std::nullopt;
    }
  }
  if (a.link.empty()) {
    std::fprintf(stderr, "dialsim: --link PATH is required (see --help)\n");
    return std::nullopt;
  }
  return a;
}

// Signals reach the main loop as one byte each through this pipe.
int signalPipe[2] = {-1, -1};
constexpr char kStopByte = 's';
constexpr char kUnplugByte = 'u';
constexpr char kNextUnitByte = 'n';

void OnSignal(int signal) {
  const char byte = signal == SIGUSR1 ? kUnplugByte : signal == SIGUSR2 ? kNextUnitByte : kStopByte;
  [[maybe_unused]] auto ignored = ::write(signalPipe[1], &byte, 1);
}

double MonotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = Parse(argc, argv);
  if (!parsed) return 2;
  const Arguments& args = *parsed;

  DeviceRecords records = DeviceModel::DefaultRecords();
  if (!args.stateFile.empty()) {
    if (auto stored = LoadDeviceRecords(args.stateFile))
      records = *stored;
    else if (std::filesystem::exists(args.stateFile))
      std::fprintf(stderr, "dialsim: %s is not a record file; starting from defaults\n",
                   args.stateFile.c_str());
  }
  auto saveRecords = [&](const DeviceRecords& stored) {
    if (!args.stateFile.empty() && !SaveDeviceRecords(args.stateFile, stored))
      std::fprintf(stderr, "dialsim: cannot write %s\n", args.stateFile.c_str());
  };
  DeviceModel device(args.device, records);
  device.onRecordsStored = saveRecords;
  // Between SIGUSR1 and SIGUSR2 no unit is on the line.
  bool unplugged = false;

  std::unique_ptr<TraceLog> log;
  if (!args.logFile.empty()) {
    log = std::make_unique<TraceLog>(args.logFile);
    if (!log->IsOpen()) {
      std::fprintf(stderr, "dialsim: cannot write %s\n", args.logFile.c_str());
      return 1;
    }
  }

  if (pipe(signalPipe) != 0) return 1;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  // One handler at a time, so the bytes keep the order of the signals: a
  // SIGUSR2 that came during SIGUSR1's handler would otherwise write first.
  sigfillset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2})
    sigaction(signal, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  PtyLine line(args.link);
  std::string error;
  if (!line.Open(error)) {
    std::fprintf(stderr, "dialsim: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "dialsim: %s -> %s, \"%s\"\n", args.link.c_str(), line.PcEndPath().c_str(),
               args.device.version.c_str());

  // The kernel may add its timer slack (50 µs by default) to every wake; at
  // one wake a character that adds up to tens of milliseconds over a store,
  // which a unit's own UART never takes.
  prctl(PR_SET_TIMERSLACK, 1UL);
  const double start = MonotonicSeconds();
  auto now = [&] { return MonotonicSeconds() - start; };
  char buffer[512];
  for (;;) {
    // One piece at a time: when this process woke late, what follows keeps
    // its pause after this piece instead of running into it. The characters
    // within a piece keep their own times, as a UART's do, so a late wake
    // does not stretch the whole record.
    while (const auto next = device.TakeNextDue(now())) {
      const Emission& e = *next;
      const double lateness = now() - e.at;
      if (lateness > 0 && !e.followsOn) device.Postpone(lateness);
      if (e.hangUp) {
        if (log) log->Write(MonotonicSeconds(), "hang-up", {});
        if (!line.HangUpAndReturn(error)) {
          std::fprintf(stderr, "dialsim: after hang-up: %s\n", error.c_str());
          return 1;
        }
        continue;
      }
      // A full line (nobody reading) drops characters, as a real wire would.
      [[maybe_unused]] auto written = ::write(line.DeviceFd(), e.bytes.data(), e.bytes.size());
      if (log) log->Write(MonotonicSeconds(), "out", e.bytes);
    }
    // Waits to the microsecond: a 9600-baud character lasts 1.04 ms, and a
    // wait rounded up to whole milliseconds would stretch it to 2.
    timespec wait{};
    timespec* timeout = nullptr;
    if (const auto next = device.NextEmissionTime()) {
      const double seconds = std::max(0.0, *next - now());
      wait.tv_sec = static_cast<time_t>(seconds);
      wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * 1e9);
      timeout = &wait;
    }
    pollfd fds[2] = {{line.DeviceFd(), POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    if (ppoll(fds, 2, timeout, nullptr) < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "dialsim: poll: %s\n", std::strerror(errno));
      break;
    }
    if (fds[1].revents != 0) {
      char byte = kStopByte;
      if (::read(signalPipe[0], &byte, 1) != 1 || byte == kStopByte) break;
      if (byte == kUnplugByte && !unplugged) {
        // What the unit was about to send goes with it.
        unplugged = true;
        device = DeviceModel(args.device, device.Records());
        if (log) log->Write(MonotonicSeconds(), "unplugged", {});
      } else if (byte == kNextUnitByte) {
        unplugged = false;
        device = DeviceModel(args.device, DeviceModel::DefaultRecords());
        device.onRecordsStored = saveRecords;
        saveRecords(device.Records());
        if (log) log->Write(MonotonicSeconds(), "plugged", {});
      }
      continue;
    }
    if (fds[0].revents & POLLIN) {
      const ssize_t n = ::read(line.DeviceFd(), buffer, sizeof buffer);
      if (n > 0) {
        const std::string bytes(buffer, static_cast<size_t>(n));
        if (log) log->Write(MonotonicSeconds(), "in", bytes);
        if (!unplugged) device.Receive(bytes, now());
      }
    }
  }
  line.Close();
  return 0;
}
