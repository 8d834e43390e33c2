#include "cli/cli_program.h"

#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimer>

#include "cli/config_file.h"
#include "cli/config_json.h"
#include "cli/console_screen.h"
#include "cli/device_path_history.h"
#include "cli/history_commands.h"
#include "cli/signal_watch.h"
#include "cli/stoppable_link.h"
#include "cli/unit_look.h"
#include "cli/unit_tracker.h"
#include "commands/read_from_device.h"
#include "commands/store_into_device.h"
#include "commands/verify.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "link/port_naming.h"
#include "link/qt_host.h"
#include "link/qt_serial_link.h"
#include "link/system_port_list.h"
#include "model/defaults.h"
#include "model/field_table.h"
#include "model/value_gate.h"
#include "palettes/palette_commands.h"
#include "palettes/palette_file.h"
#include "palettes/palette_messages.h"
#include "palettes/palette_record.h"

namespace dialset {

namespace {

namespace fs = std::filesystem;

// The pause between two looks of the batch at the port.
constexpr double kPresenceInterval = 1.0;

CalendarDate Today() {
  const QDate today = QDate::currentDate();
  return {today.year(), today.month(), today.day()};
}

void Print(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

int ExitCodeOf(DeviceOutcome outcome) {
  switch (outcome) {
    case DeviceOutcome::Done:
      return kExitDone;
    case DeviceOutcome::NoPortChosen:
      return kExitUsage;
    case DeviceOutcome::PortNotOpened:
      return kExitPortNotOpened;
    case DeviceOutcome::LinkFailure:
      return kExitLinkFailure;
    case DeviceOutcome::OtherVersion:
      return kExitOtherVersion;
    case DeviceOutcome::NotValid:
    case DeviceOutcome::Declined:
    case DeviceOutcome::VerifyFailed:
      return kExitFailed;
  }
  return kExitFailed;
}

std::string_view VerdictOf(DeviceOutcome outcome) {
  switch (outcome) {
    case DeviceOutcome::Done:
      return "verified";
    case DeviceOutcome::NoPortChosen:
    case DeviceOutcome::PortNotOpened:
      return "FAILED: the port could not be opened";
    case DeviceOutcome::LinkFailure:
      return "FAILED: time-out or protocol failure";
    case DeviceOutcome::OtherVersion:
      return "FAILED: another version";
    case DeviceOutcome::NotValid:
      return "FAILED: not valid";
    case DeviceOutcome::Declined:
      return "FAILED: not stored";
    case DeviceOutcome::VerifyFailed:
      return "FAILED: verify failed";
  }
  return "FAILED";
}

// Writes the result to stdout or, through a temporary file renamed over it,
// to FILE.
bool WriteResult(const std::optional<fs::path>& path, const std::string& text, std::FILE* out,
                 ConsoleScreen& screen) {
  if (!path) {
    Print(out, text);
    return true;
  }
  QSaveFile file(QString::fromStdString(path->string()));
  if (file.open(QIODevice::WriteOnly) &&
      file.write(text.data(), static_cast<qint64>(text.size())) ==
          static_cast<qint64>(text.size()) &&
      file.commit())
    return true;
  screen.Say(path->string() + ": not written: " + file.errorString().toStdString());
  return false;
}

// Whether a stream is a terminal, where the unit's bytes must not go raw.
bool IsTerminal(std::FILE* stream) {
  const int fd = ::fileno(stream);
  return fd >= 0 && ::isatty(fd) == 1;
}

// A palette line is a file of the unit's bytes: written as it is into a file
// or a pipe, escaped on a terminal. The line end stays a line end.
std::string PaletteLineFor(std::FILE* out, const std::optional<fs::path>& path,
                           const std::string& line) {
  if (path || !IsTerminal(out)) return line;
  const size_t end = line.find_last_not_of("\r\n");
  const size_t bodyEnd = end == std::string::npos ? 0 : end + 1;
  return ConsoleText(std::string_view(line).substr(0, bodyEnd)) + line.substr(bodyEnd);
}

// Everything a device command runs with: the console, the real host with the
// window's 100 ms tick, the port, the working folder's history as the window
// keeps it, and Ctrl-C turned into a stop of the port.
class DeviceSession {
 public:
  DeviceSession(const PortArgument& port, const fs::path& folder, std::FILE* err, bool terminal)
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
    // A device path stands in the port list as COM1: the link leads every
    // number to it.
    screen.ChoosePort(port.com > 0 ? port.com : 1);
  }

  DeviceCommandContext Context() {
    // The window's port choice in "CommPort" stays as the window left it.
    DeviceCommandContext c{.screen = screen,
                           .link = link,
                           .host = host,
                           .state = state,
                           .folder = folder_,
                           .rememberPortChoice = false};
    // The console renders the command; the history keeps it.
    c.events.Subscribe(screen);
    c.events.Subscribe(recorder_);
    return c;
  }

  bool Interrupted() const { return link.Stopped(); }

  HistorySink* History() {
    if (port_.com > 0) return &history_;
    return &devicePathHistory_;
  }

  // Whether a unit answers a poll now and, when asked, what it holds. The
  // port is closed again after.
  UnitLook LookAtUnit(bool readRecords) {
    const fs::path device = port_.com > 0 ? PortDevicePath(folder_, port_.com) : port_.device;
    state.ChosenPort = screen.PortListIndex();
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
  PortArgument port_;
  fs::path folder_;
  // Its problems are told on stderr by the store itself; they change neither
  // a command's output nor its exit code.
  HistoryStore history_;
  DevicePathHistory devicePathHistory_;
  HistoryRecorder recorder_;
  QTimer ticker_;
  SignalWatch signals_;
};

int Finish(DeviceSession& session, DeviceOutcome outcome) {
  return session.Interrupted() ? kExitInterrupted : ExitCodeOf(outcome);
}

std::optional<UnitConfiguration> LoadOrSay(const fs::path& file, ConsoleScreen& screen) {
  auto loaded = LoadConfigurationFile(file, Today());
  if (const auto* error = std::get_if<std::string>(&loaded)) {
    screen.Say(*error);
    return std::nullopt;
  }
  return std::get<UnitConfiguration>(loaded);
}

std::string FormatRead(ReadFormat format, const UnitConfiguration& yellow,
                       const ParameterList& records, std::string& error) {
  switch (format) {
    case ReadFormat::Json:
      return JsonText(YellowAreaToJson(yellow));
    case ReadFormat::Records: {
      // One record a line, escaped whatever stdout is: a record holding a
      // line break or a terminal's command stays one line that reads back
      // to its 24 bytes.
      std::string text;
      for (int cell = 1; cell <= kRecordCount; ++cell) text += ConsoleText(records[cell]) + "\n";
      return text;
    }
    case ReadFormat::Palette: {
      // The palette that Copy & Paste and STORE in Palette would make of it.
      auto green = GreenAreaFromJson(YellowAreaToJson(yellow));
      if (const auto* why = std::get_if<std::string>(&green)) {
        error = "no palette of this unit's settings: " + *why;
        return {};
      }
      const auto& config = std::get<UnitConfiguration>(green);
      if (const auto unstorable = FirstUnstorableText(config)) {
        error = "no palette of this unit's settings: " + FieldOf(unstorable->field).memberName +
                " holds a character that a palette cannot keep";
        return {};
      }
      return FormatPaletteRecord(config);
    }
  }
  return {};
}

int Read(const CliArguments& args, DeviceSession& session, std::FILE* out) {
  DeviceCommandContext c = session.Context();
  const DeviceOutcome outcome = ReadFromDevice(c);
  if (outcome != DeviceOutcome::Done || session.Interrupted()) return Finish(session, outcome);
  std::string error;
  std::string text = FormatRead(args.format, session.screen.ReadArea(Area::Yellow),
                                session.state.Parameters, error);
  if (!error.empty()) {
    session.screen.Say(error);
    return kExitFailed;
  }
  if (args.format == ReadFormat::Palette) text = PaletteLineFor(out, args.output, text);
  return WriteResult(args.output, text, out, session.screen) ? kExitDone : kExitFailed;
}

// The text a field shows in an area: a Green date as its list's item.
std::string ShownText(const UnitConfiguration& config, const Field& field, Area area) {
  if (area == Area::Green && field.kind == FieldKind::DateIndex) {
    const auto& list = DateListOf(field.id);
    const int index = DateIndexOf(config, field.id);
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)]
                                                               : std::to_string(index);
  }
  return TextOf(config, field.id);
}

int Verify(const CliArguments& args, DeviceSession& session, std::FILE* out) {
  const auto green = LoadOrSay(args.file, session.screen);
  if (!green) return kExitUsage;
  DeviceCommandContext c = session.Context();
  const DeviceOutcome outcome = ReadFromDevice(c);
  if (outcome != DeviceOutcome::Done || session.Interrupted()) return Finish(session, outcome);

  // Verify's own comparisons, every one of them rather than up to the first
  // failure.
  const UnitConfiguration yellow = session.screen.ReadArea(Area::Yellow);
  int differences = 0;
  for (const Comparison& comparison : VerifyComparisons()) {
    if (Compare(comparison, yellow, *green) == FieldMatch::Match) continue;
    const Field& field = FieldOf(comparison.field);
    Print(out, Trimmed(comparison.failureName) + ": unit \"" +
                   ConsoleText(ShownText(yellow, field, Area::Yellow)) + "\", file \"" +
                   ConsoleText(ShownText(*green, field, Area::Green)) + "\"\n");
    ++differences;
  }
  session.screen.Say(differences == 0 ? "no differences"
                                      : std::to_string(differences) + " field(s) differ");
  return differences == 0 ? kExitDone : kExitFailed;
}

// Looks at the port until a unit answers that is to be stored (see
// UnitTracker); false on a signal.
bool AwaitNewUnit(DeviceSession& session, UnitTracker& tracker) {
  while (!session.Interrupted()) {
    const bool wasThere = !tracker.Left();
    const UnitLook look = session.LookAtUnit(tracker.NeedsRecords());
    if (session.Interrupted()) break;
    if (tracker.IsNewUnit(look)) {
      if (wasThere && !tracker.Left())
        session.screen.Say(
            "another unit answers: it holds other records than the unit just stored");
      return true;
    }
    if (wasThere && tracker.Left()) session.screen.Say("waiting for a unit to answer ...");
    session.Pause(kPresenceInterval);
  }
  return false;
}

std::string UnitLine(const UnitConfiguration& unit, std::string_view verdict) {
  const std::string time = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
  return time + "\tserial " + ConsoleText(Trimmed(unit.SerialNr)) + "\troom " +
         ConsoleText(Trimmed(unit.RoomNr)) + "\t" + std::string(verdict) + "\n";
}

int StoreEachUnit(DeviceSession& session, std::FILE* out) {
  bool anyFailed = false;
  UnitTracker tracker;
  session.screen.Say("waiting for a unit to answer ...");
  while (!session.Interrupted()) {
    if (!AwaitNewUnit(session, tracker)) break;

    // The last unit's read-back must never pass for this one's.
    session.screen.WriteArea(Area::Yellow, EmptyYellowArea());
    DeviceCommandContext c = session.Context();
    const DeviceOutcome outcome = StoreIntoDevice(c);
    const std::string verdict = session.Interrupted() ? std::string("FAILED: interrupted")
                                                      : std::string(VerdictOf(outcome));
    Print(out, UnitLine(session.screen.ReadArea(Area::Yellow), verdict));
    if (outcome != DeviceOutcome::Done || session.Interrupted()) anyFailed = true;
    // A verified store has just read the unit back: what it holds is known.
    tracker.Stored(outcome == DeviceOutcome::Done
                       ? std::optional<UnitRecords>(RecordsOf(session.state.Parameters))
                       : std::nullopt);

    session.screen.Say("unplug the unit; waiting until it stops answering ...");
  }
  return anyFailed ? kExitFailed : kExitDone;
}

int Store(const CliArguments& args, DeviceSession& session, std::FILE* out) {
  const auto green = LoadOrSay(args.file, session.screen);
  if (!green) return kExitUsage;
  session.screen.WriteArea(Area::Green, *green);
  if (args.eachUnit) return StoreEachUnit(session, out);
  DeviceCommandContext c = session.Context();
  return Finish(session, StoreIntoDevice(c));
}

// A route's text escaped, its own arrows kept: where a link leads is a name
// that anybody who can write the folder chooses.
std::string RouteLine(std::string_view route) {
  constexpr std::string_view kArrow = " \u2192 ";
  std::string line;
  size_t start = 0;
  for (size_t at; (at = route.find(kArrow, start)) != std::string_view::npos;
       start = at + kArrow.size())
    line += ConsoleText(route.substr(start, at - start)) + std::string(kArrow);
  return line + ConsoleText(route.substr(start));
}

int Ports(const fs::path& folder, std::FILE* out) {
  const std::vector<SystemPort> ports = SystemPortList().Ports();
  Print(out, ports.empty() ? "No serial ports found.\n" : "Serial ports found:\n");
  for (const SystemPort& port : ports) {
    std::string line = "  " + port.path;
    for (const std::string& what : {port.stableName, port.description, port.manufacturer,
                                    port.serialNumber.empty() ? "" : "serial " + port.serialNumber,
                                    UsbIdOf(port), AccessText(port)})
      if (!what.empty()) line += "  " + what;
    // The device's strings come from the adapter: escaped like the unit's.
    Print(out, ConsoleText(line) + "\n");
    if (const std::string advice = AdviceFor(port); !advice.empty())
      Print(out, "    " + ConsoleText(advice) + "\n");
  }
  Print(out, "Where COM1 to COM24 lead:\n");
  for (int n = 1; n <= kLastCom; ++n)
    Print(out, "  " + RouteLine(RouteText(RouteOf(folder, n, ports))) + "\n");
  return kExitDone;
}

int Palette(const CliArguments& args, const fs::path& folder, std::FILE* out,
            ConsoleScreen& screen) {
  const int number = args.palette;
  if (args.from) {
    const auto green = LoadOrSay(*args.from, screen);
    if (!green) return kExitUsage;
    screen.WriteArea(Area::Green, *green);
    screen.ChoosePalette(number);
    return StoreInPalette(screen, folder) ? kExitDone : kExitFailed;
  }

  const PaletteFileContent file = ReadPaletteFile(folder, number);
  std::optional<ParsedPalette> parsed;
  if (file.state == PaletteFileState::Read) parsed = ParsePaletteRecord(file.bytes);
  switch (file.state) {
    case PaletteFileState::Missing:
      screen.ShowMessage(palette_text::kDoesNotExist, palette_text::kReadTitle);
      return kExitFailed;
    case PaletteFileState::Unreadable:
      screen.ShowMessage(palette_text::NotRead(number, PaletteFileName(number), file.reason),
                         palette_text::kReadTitle);
      return kExitFailed;
    case PaletteFileState::TooLarge:
      screen.ShowMessage(palette_text::WrongFormat(number), palette_text::kReadTitle);
      return kExitFailed;
    case PaletteFileState::Read:
      if (!parsed->values) {
        screen.ShowMessage(palette_text::WrongFormat(number), palette_text::kReadTitle);
        return kExitFailed;
      }
      // As READ from Palette in the window: values that typing could not
      // have given are the wrong format, the field in the details.
      if (const auto refusal = FirstRefusedValue(*parsed->values, false)) {
        screen.ShowMessage(palette_text::WrongFormat(number), palette_text::kReadTitle,
                           RefusalText(*refusal, FieldNameInMessages(refusal->field)));
        return kExitFailed;
      }
      break;
  }
  if (!args.json) {
    Print(out, PaletteLineFor(out, std::nullopt, file.bytes));
    return kExitDone;
  }
  // A palette keeps no installation date: as in the window, it is today's.
  Print(
      out,
      JsonText(GreenAreaToJson(GreenAreaWithPalette(GreenAreaDefaults(Today()), *parsed->values))));
  return kExitDone;
}

}  // namespace

int RunCli(const CliArguments& args, const fs::path& folder, std::FILE* out, std::FILE* err,
           bool terminal) {
  switch (args.command) {
    case CliCommand::Help:
      Print(out, HelpText());
      Print(out, std::string("\nThe team's history:\n") + HistoryHelpText());
      return kExitDone;
    case CliCommand::History:
      return RunHistory(args.history, folder, out, err);
    case CliCommand::Ports:
      return Ports(folder, out);
    case CliCommand::Palette: {
      ConsoleScreen screen(err, terminal);
      return Palette(args, folder, out, screen);
    }
    case CliCommand::Read:
    case CliCommand::Store:
    case CliCommand::Verify:
      break;
  }
  int code = kExitDone;
  {
    DeviceSession session(*args.port, folder, err, terminal);
    if (args.command == CliCommand::Verify) return Verify(args, session, out);
    code = args.command == CliCommand::Read ? Read(args, session, out) : Store(args, session, out);
  }
  // The events just kept go to the team's server, if one is named, unless the
  // user asked to stop.
  if (code != kExitInterrupted) SyncAfterCommand(folder, err);
  return code;
}

}  // namespace dialset
