#include "cli/cli_program.h"

#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimer>

#include "cli/console_desk.h"
#include "cli/console_screen.h"
#include "cli/device_path_history.h"
#include "cli/device_session.h"
#include "cli/history_commands.h"
#include "cli/plan_commands.h"
#include "cli/signal_watch.h"
#include "cli/stoppable_link.h"
#include "cli/unit_look.h"
#include "cli/unit_tracker.h"
#include "cli/ward_commands.h"
#include "commands/read_from_device.h"
#include "commands/records_digest.h"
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
#include "plan/config_file.h"
#include "plan/config_json.h"

namespace dialset {

namespace {

namespace fs = std::filesystem;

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

// The records of a complete read as the cells they came in.
ParameterList ListOf(const std::vector<std::string>& records) {
  ParameterList list;
  for (int n = 1; n <= kRecordCount && n <= static_cast<int>(records.size()); ++n)
    list[n] = records[static_cast<size_t>(n - 1)];
  return list;
}

// A unit's values as a complete read gave them; the empty Yellow Area when
// no read was complete.
UnitConfiguration UnitOf(const DeviceResult& result) {
  if (result.recordsReceived.empty()) return EmptyYellowArea();
  return UnpackToYellowArea(ListOf(result.recordsReceived));
}

int Read(const CliArguments& args, DeviceSession& session, std::FILE* out) {
  DeviceCommandContext c = session.Context();
  const DeviceResult result = ReadFromDevice(c, session.Request());
  const DeviceOutcome outcome = result.outcome;
  if (outcome != DeviceOutcome::Done || session.Interrupted()) return Finish(session, outcome);
  // The digest a report printed for this unit: the same only while the unit
  // holds the same 24 records.
  session.screen.Say("digest: " + RecordsDigest(result.recordsReceived));
  std::string error;
  std::string text = FormatRead(args.format, UnitOf(result), ListOf(result.recordsReceived), error);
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
  const DeviceResult result = ReadFromDevice(c, session.Request());
  const DeviceOutcome outcome = result.outcome;
  if (outcome != DeviceOutcome::Done || session.Interrupted()) return Finish(session, outcome);

  // Verify's own comparisons, every one of them rather than up to the first
  // failure.
  const UnitConfiguration yellow = UnitOf(result);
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

int StoreEachUnit(DeviceSession& session, const UnitConfiguration& green, std::FILE* out) {
  bool anyFailed = false;
  UnitTracker tracker;
  session.screen.Say("waiting for a unit to answer ...");
  while (!session.Interrupted()) {
    if (!AwaitNewUnit(session, tracker)) break;

    // Each unit's line tells its own read-back, or none.
    DeviceCommandContext c = session.Context();
    const DeviceResult result = StoreIntoDevice(c, session.Request(green));
    const DeviceOutcome outcome = result.outcome;
    // Asked once: a Ctrl-C just after the line must not fail a unit the
    // line called verified.
    const bool interrupted = session.Interrupted();
    const std::string verdict =
        interrupted ? std::string("FAILED: interrupted") : VerdictOf(outcome);
    Print(out, UnitLine(UnitOf(result), verdict));
    if (outcome != DeviceOutcome::Done || interrupted) anyFailed = true;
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
  if (args.eachUnit) return StoreEachUnit(session, *green, out);
  DeviceCommandContext c = session.Context();
  return Finish(session, StoreIntoDevice(c, session.Request(*green)).outcome);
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
    // STORE in Palette as the window runs it: on the areas of a desk, with
    // the console's person.
    ConsoleDesk desk(screen);
    desk.WriteArea(Area::Green, *green);
    desk.ChoosePalette(number);
    return StoreInPalette(desk, folder) ? kExitDone : kExitFailed;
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

bool NeedsGui(const CliArguments& args) {
  return args.command == CliCommand::PlanReport;
}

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
    case CliCommand::PlanCheck:
      return CheckPlan(args, folder, out, err, terminal);
    case CliCommand::PlanStatus:
      return PlanStatus(args, folder, out, err, terminal);
    case CliCommand::PlanReport:
      return PlanReport(args, folder, err, terminal);
    case CliCommand::PlanSkip:
    case CliCommand::PlanChoose:
      return PlanSkipOrChoose(args, folder, err, terminal);
    case CliCommand::Read:
    case CliCommand::Store:
    case CliCommand::Verify:
      break;
  }
  int code = kExitDone;
  {
    DeviceSession session(*args.port, folder, err, terminal);
    if (args.command == CliCommand::Verify) return Verify(args, session, out);
    if (args.command == CliCommand::Read)
      code = Read(args, session, out);
    else if (args.plan)
      code = StorePlan(args, folder, session, out);
    else
      code = Store(args, session, out);
  }
  // The events just kept go to the team's server, if one is named, unless the
  // user asked to stop.
  if (code != kExitInterrupted) SyncAfterCommand(folder, err);
  return code;
}

}  // namespace dialset
