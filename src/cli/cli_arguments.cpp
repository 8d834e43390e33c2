/*
 * Turns the words of a command line into one CliArguments, or into a message that says what is
 * wrong with them. ParseArguments hands "history" to its own parser; for other commands it first
 * collects options and loose words in one pass, then settles which plan action is meant, refuses
 * options that do not fit the command, and last checks the loose words. Because options are judged
 * after the pass, they may stand before or after the file. The first problem found ends the parse,
 * so the order of the checks decides which message the user sees.
 */
#include "cli/cli_arguments.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "cli/history_commands.h"
#include "palettes/palette_file.h"

namespace dialset {

namespace {

// Accepts text that is a decimal number from end to end: "12" gives 12, while "12a", "", "+5" and
// a number too large for int give nullopt. A minus sign is accepted, so "-3" gives -3 and the
// callers must check the range themselves.
std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Gives either a COM number with an empty path, or number 0 with a device path; 0 is free for this
// because the COM numbers start at 1.
std::variant<PortArgument, std::string> ParsePort(std::string_view text) {
  if (text.empty()) return std::string("--port needs a port: COM1 to COM24 or a device path");
  // The prefix counts in all capitals or all small letters, and needs something after it: "COM"
  // alone or "Com3" is taken as a path.
  if (text.size() > 3 && (text.substr(0, 3) == "COM" || text.substr(0, 3) == "com")) {
    // "com7" gives port 7 and "COM25" is refused, but "COMx" has no whole number after the prefix
    // and goes on as a path. Whether a path exists is not looked at here.
    if (const auto number = WholeNumber(text.substr(3))) {
      if (*number < 1 || *number > 24)
        return "no port " + std::string(text) + ": the ports are COM1 to COM24";
      return PortArgument{*number, {}};
    }
  }
  return PortArgument{0, std::filesystem::path(text)};
}

// "history" is missing here because ParseArguments takes it out beforehand. For "plan" the result
// is provisional: PlanCheck marks that an action is still to be read from the loose words.
std::variant<CliCommand, std::string> CommandNamed(std::string_view name) {
  if (name == "read") return CliCommand::Read;
  if (name == "store") return CliCommand::Store;
  if (name == "verify") return CliCommand::Verify;
  if (name == "ports") return CliCommand::Ports;
  if (name == "palette") return CliCommand::Palette;
  if (name == "plan") return CliCommand::PlanCheck;  // the action follows: PlanAction
  if (name == "help" || name == "--help" || name == "-h") return CliCommand::Help;
  return "unknown command \"" + std::string(name) + "\"";
}

// The plan's subcommand, named by the first word after "plan".
std::optional<CliCommand> PlanAction(std::string_view word) {
  if (word == "check") return CliCommand::PlanCheck;
  if (word == "status") return CliCommand::PlanStatus;
  if (word == "report") return CliCommand::PlanReport;
  if (word == "skip") return CliCommand::PlanSkip;
  if (word == "choose") return CliCommand::PlanChoose;
  return std::nullopt;
}

// The reverse of PlanAction, for messages such as "plan skip needs --room ROOM". PlanCheck is
// covered by the default, so a new plan action needs its own case here or it would be called
// "check".
const char* PlanActionWord(CliCommand command) {
  switch (command) {
    case CliCommand::PlanStatus:
      return "status";
    case CliCommand::PlanReport:
      return "report";
    case CliCommand::PlanSkip:
      return "skip";
    case CliCommand::PlanChoose:
      return "choose";
    default:
      return "check";
  }
}

// A new plan action must be added here as well, or its --template would be refused as misplaced.
bool IsPlanCommand(CliCommand command) {
  return command == CliCommand::PlanCheck || command == CliCommand::PlanStatus ||
         command == CliCommand::PlanReport || command == CliCommand::PlanSkip ||
         command == CliCommand::PlanChoose;
}

}  // namespace

// argv[0] is the command's own word, not the program's name, so the caller passes the arguments
// from there on. With no words at all the defaults of CliArguments are returned.
std::variant<CliArguments, std::string> ParseArguments(int argc, const char* const* argv) {
  CliArguments args;
  if (argc < 1) return args;
  // The history command has its own options, so its words go whole, "history" included, to its
  // parser and none of the checks below apply to it.
  if (std::string_view(argv[0]) == "history") {
    auto history = ParseHistoryArguments(argc, argv);
    if (const auto* error = std::get_if<std::string>(&history)) return *error;
    args.command = CliCommand::History;
    args.history = std::get<HistoryArguments>(history);
    return args;
  }
  const auto command = CommandNamed(argv[0]);
  if (const auto* error = std::get_if<std::string>(&command)) return *error;
  args.command = std::get<CliCommand>(command);

  // These views point into argv, so they stay valid throughout the parse; what is kept in the
  // result is copied into paths and strings.
  std::vector<std::string_view> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option's value is the next argument.
    auto value = [&]() -> std::optional<std::string_view> {
      // Moves the loop's own index on, so that the value is not read again as an option or a loose
      // word. The value is taken as it stands, even when it starts with a dash; nullopt means that
      // the line ended after the option.
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    // Made from the word as typed, so "-o" and "--output" are each named as the user wrote them.
    const std::string missing = std::string(arg) + " needs a value";
    // Returns before the checks after the loop, so "read --help" gives the help although read
    // would otherwise need a port. An error in a word further left is still reported first.
    if (arg == "--help" || arg == "-h") {
      args.command = CliCommand::Help;
      return args;
    } else if (arg == "--port") {
      const auto text = value();
      if (!text) return missing;
      // An empty value is left to ParsePort, whose message says which ports there are.
      auto port = ParsePort(*text);
      if (const auto* error = std::get_if<std::string>(&port)) return *error;
      args.port = std::get<PortArgument>(port);
    } else if (arg == "--format") {
      const auto text = value();
      if (!text) return missing;
      if (*text == "json")
        args.format = ReadFormat::Json;
      else if (*text == "palette")
        args.format = ReadFormat::Palette;
      else if (*text == "records")
        args.format = ReadFormat::Records;
      else
        return "unknown format \"" + std::string(*text) + "\": json, palette or records";
    } else if (arg == "-o" || arg == "--output") {
      const auto text = value();
      if (!text) return missing;
      args.output = std::filesystem::path(*text);
    } else if (arg == "--csv") {
      const auto text = value();
      // An empty value counts as a missing one, as it does for --plan, --template and --room
      // below.
      if (!text || text->empty()) return missing;
      args.csv = std::filesystem::path(*text);
    } else if (arg == "--from") {
      const auto text = value();
      if (!text) return missing;
      args.from = std::filesystem::path(*text);
    } else if (arg == "--plan" || arg == "--template" || arg == "--room") {
      const auto text = value();
      if (!text || text->empty()) return missing;
      if (arg == "--plan")
        args.plan = std::filesystem::path(*text);
      else if (arg == "--template")
        args.templateName = std::string(*text);
      else
        args.room = std::string(*text);
    } else if (arg == "--each-unit") {
      args.eachUnit = true;
    } else if (arg == "--new-run") {
      args.newRun = true;
    } else if (arg == "--run") {
      const auto text = value();
      if (!text) return missing;
      // A run number, as plan status prints it: 1 to a number no ward reaches.
      int run = 0;
      // Builds the number digit by digit: "12" goes 0, 1, 12. The bound is tested before each
      // digit, so six digits are the longest number accepted: at the seventh the value is already
      // 100000 or more and becomes -1. "12x" ends at -1 too.
      for (const char c : *text)
        run = c >= '0' && c <= '9' && run < 100000 ? run * 10 + (c - '0') : -1;
      // An empty value and "0" both leave run at 0, which is refused like a negative one, since
      // runs count from 1.
      if (text->empty() || run < 1) return "--run needs a run's number (1, 2, ...)";
      args.run = run;
    } else if (arg == "--json") {
      // A bare switch: whether the command can print JSON is judged in the table below, once the
      // plan's action is known.
      args.json = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A single "-" is not an option and goes to the loose words.
      return "unknown option \"" + std::string(arg) + "\"";
    } else {
      positional.push_back(arg);
    }
  }

  // "plan ACTION FILE": the action names the command.
  const bool plan = args.command == CliCommand::PlanCheck;
  // Stays empty for a command other than plan; further down, a set action means that a plan
  // subcommand is being parsed.
  std::optional<CliCommand> action;
  if (plan && !positional.empty()) action = PlanAction(positional.front());
  // The action must be the first loose word. An unknown or missing one gets the general plan
  // message, as does check without exactly one file: "plan check ward.csv" has the two words
  // wanted here. The other actions have their files counted further down, where the message can
  // name the action.
  if (plan && (!action || (*action == CliCommand::PlanCheck && positional.size() != 2)))
    return std::string(
        "plan needs: check FILE --template TEMPLATE (or status, report, skip or choose for "
        "check)");
  if (action) {
    // Replaces the provisional PlanCheck before the table below reads args.command: "plan status"
    // may then have --json, while "plan check" may not. Erasing the action leaves the files alone
    // in positional.
    args.command = *action;
    positional.erase(positional.begin());
  }

  // The word as typed, so for each plan action the messages that use it say "plan".
  const std::string name = argv[0];
  const bool device = args.command == CliCommand::Read || args.command == CliCommand::Store ||
                      args.command == CliCommand::Verify;
  if (device && !args.port) return name + " needs --port PORT";
  // Each row pairs the condition under which an option was given out of place with the name to
  // report. The rows are searched from the top and the first match is reported. A new option that
  // suits some commands only needs a row here, or it is silently accepted by the others.
  const struct {
    bool misplaced;
    const char* option;
  } belongings[] = {
      {!device && args.port.has_value(), "--port"},
      {args.command != CliCommand::Read && args.command != CliCommand::PlanReport &&
           args.output.has_value(),
       "-o"},
      {args.command != CliCommand::PlanReport && args.csv.has_value(), "--csv"},
      {args.command != CliCommand::Store && args.eachUnit, "--each-unit"},
      {args.command != CliCommand::Palette && args.command != CliCommand::PlanStatus && args.json,
       "--json"},
      {args.command != CliCommand::Palette && args.from.has_value(), "--from"},
      {args.command != CliCommand::Store && args.plan.has_value(), "--plan"},
      {!args.plan && args.newRun, "--new-run"},
      {args.command != CliCommand::PlanStatus && args.command != CliCommand::PlanReport &&
           args.run.has_value(),
       "--run"},
      {!args.plan && args.command != CliCommand::PlanSkip &&
           args.command != CliCommand::PlanChoose && args.room.has_value(),
       "--room"},
      {!args.plan && !IsPlanCommand(args.command) && !args.templateName.empty(), "--template"},
  };
  // For example "verify --port COM1 --json ward.json" gives "--json does not belong to verify".
  for (const auto& b : belongings)
    if (b.misplaced) return std::string(b.option) + " does not belong to " + name;
  // The table leaves --from to palette alone, so this concerns palette: one option prints a
  // palette and the other writes it.
  if (args.json && args.from) return std::string("--json and --from exclude each other");
  // From here each kind of command ends on its own: a plan action, then store with a plan, then
  // the commands with one loose word or none.
  if (action) {
    const std::string command = "plan " + std::string(PlanActionWord(*action));
    if (positional.size() != 1) return command + " needs FILE --template TEMPLATE";
    if (args.templateName.empty()) return command + " needs --template TEMPLATE";
    if (args.command == CliCommand::PlanReport && !args.output)
      return command + " needs -o FILE.pdf";
    // skip and choose change a single room, so they cannot go on without its name; the other
    // actions deal with the whole plan.
    const bool byRoom =
        args.command == CliCommand::PlanSkip || args.command == CliCommand::PlanChoose;
    if (byRoom && !args.room) return command + " needs --room ROOM";
    args.file = std::filesystem::path(positional.front());
    return args;
  }
  // The command is store here, as the table has refused --plan for the others. args.file stays
  // unset, since the plan and template take its place.
  if (args.plan) {
    if (args.templateName.empty()) return std::string("--plan needs --template TEMPLATE");
    if (!positional.empty())
      return "store --plan takes no " + std::string(positional.front()) +
             ": the plan and its template give every value";
    return args;
  }

  // Store without a plan, verify and palette take exactly one loose word; read, ports and help
  // take none.
  const size_t wanted = args.command == CliCommand::Store || args.command == CliCommand::Verify ||
                                args.command == CliCommand::Palette
                            ? 1
                            : 0;
  if (positional.size() != wanted) {
    // With none wanted, a mismatch means that there is at least one word, so front() is valid.
    // With one wanted, too few and too many words share a message.
    if (wanted == 0) return name + " takes no " + std::string(positional.front());
    return args.command == CliCommand::Palette ? name + " needs the palette's number N"
                                               : name + " needs FILE";
  }
  if (args.command == CliCommand::Palette) {
    const auto number = WholeNumber(positional.front());
    // WholeNumber lets negative numbers through, so both ends are checked: "0", "-1" and "13" are
    // refused, as is "3a". The message spells out the 12 and must follow kPaletteCount if that
    // changes.
    if (!number || *number < 1 || *number > kPaletteCount)
      return "no palette " + std::string(positional.front()) + ": the palettes are 1 to 12";
    args.palette = *number;
  } else if (wanted == 1) {
    args.file = std::filesystem::path(positional.front());
  }
  return args;
}

// The text is a literal that lasts as long as the program, so the caller must not free it. It is a
// raw string: quotes and backslashes are printed as written, and a closing bracket directly
// followed by a double quote would end it early. The options and limits it tells are written out
// by hand, so a change to the parsing above needs one here too.
const char* HelpText() {
  return R"(dialset-cli: read, store and verify a dialler unit over its serial port,
without a window. Run it in the working folder (where the palettes and the
COMn links are).

  dialset-cli read --port PORT [--format json|palette|records] [-o FILE]
      Reads the unit (version check and upload) and prints its configuration:
      JSON (the default), a palette line, or the 24 records as received,
      one a line, each byte outside printable ASCII (and \) as \xHH.
      On stderr, a line "digest: 3f2a 9c01 77be 0d4e": the first 16 hex
      digits of the SHA-256 of the 24 records, as the ward report and the
      commissioning report print them, so a unit can be checked against
      the signed report years later.
  dialset-cli store --port PORT FILE
      Stores FILE (a palette file or the JSON of read) into the unit: the
      checks before a store, the version check, the download, the read-back
      and Verify. No question is asked: running the command is the answer.
  dialset-cli store --port PORT FILE --each-unit
      Stores FILE into one unit after another: after each unit one line
      (time, serial number, room, verdict) on stdout, then it waits until the
      unit is unplugged and the next one answers. It polls the port every
      second and reads the unit on the line: a unit that answers after a
      look found none is the next unit, and so is one that never stopped
      answering but holds other records than the unit just stored (a quick
      swap). A unit that stays plugged in is never stored again; one that
      fails is reported and skipped. Ends on Ctrl-C.
  dialset-cli store --port PORT --plan PLAN --template TEMPLATE [--each-unit]
      Stores a ward plan (a CSV file with a row per room) room by room: the
      next waiting room into the unit plugged in, or with --each-unit into
      each unit plugged in one after another, one line a unit on stdout
      (time, room, serial number, verdict, rooms left), until every room is
      verified or Ctrl-C. TEMPLATE (a palette such as palette_3, or a JSON
      or palette file) gives every value the plan's rows do not. The plan's
      state is kept in the history, so a second run takes it up at the
      first waiting room; verified rooms are not stored again, and a unit
      that already holds a verified room's room and serial number is
      reported, not stored.
  dialset-cli store --port PORT --plan PLAN --template TEMPLATE --room ROOM
      Stores that room of the plan only, even when it was verified before.
  dialset-cli store --port PORT --plan PLAN --template TEMPLATE --new-run
      --new-run: start a new run of the same ward: every room waiting
      again, the old run kept in the history.
  dialset-cli plan check PLAN --template TEMPLATE
      Checks a plan and its template and prints every problem with its row
      and column (the header is row 1); exit 1 when there is any.
  dialset-cli plan status PLAN --template TEMPLATE [--json] [--run N]
      Prints each room of the plan as the history holds it, one a line:
      row, room, serial number, state (waiting; verified, with the time
      and the event; failed, with why; skipped) and who stored it (the
      technician, the PC, and the server's login that sent it when the
      event came from another PC). --json prints the same as one JSON
      object. Exit 0 when every room is verified, 1 otherwise. --run N
      shows run N of the ward (store --plan --new-run starts a new run)
      rather than the latest.
  dialset-cli plan report PLAN --template TEMPLATE -o FILE.pdf [--csv FILE.csv] [--run N]
      Writes the ward report (PDF) as the plan panel's "Ward report..."
      writes it, and with --csv the plan's state as its "Export CSV..."
      writes it. Needs no display. --run N writes an earlier run's.
  dialset-cli plan skip PLAN --template TEMPLATE --room ROOM
      Leaves ROOM out of the plan, as the panel's "Skip".
  dialset-cli plan choose PLAN --template TEMPLATE --room ROOM
      Chooses ROOM again: a skipped, failed or verified room is waiting
      again, so that the next store of the plan stores it.
  dialset-cli verify --port PORT FILE
      Reads the unit and lists every field that differs from FILE.
  dialset-cli ports
      Lists the serial ports found and where COM1 to COM24 lead.
  dialset-cli palette N [--json]
      Prints palette N (1 to 12) of the working folder.
  dialset-cli palette N --from FILE
      Writes FILE (a palette file or JSON) as palette N.

PORT is COM1 to COM24, found as the window finds it (a COMn link in the
working folder, else /dev/ttyS(n-1)), or a device path such as /dev/ttyUSB0.
Status lines and messages go to stderr, results to stdout. Every read and
store that reaches the unit is kept in dialset-history.sqlite in the working
folder, as the window keeps it.

Exit codes:
  0  done (a store: verified; verify: no differences; a plan: every room
     verified, or plan check found no problem)
     (plan status: every room verified)
  1  a validation or verify failure, differences found, a file not written,
     a unit of the batch failed, or plan check found problems
     (plan status: a room is not verified)
  2  usage: wrong arguments, or an input file that cannot be used
  3  the port could not be opened
  4  a time-out or a protocol failure
  5  the unit runs another software version
  130  ended by Ctrl-C (SIGINT) or SIGTERM during a command
)";
}

}  // namespace dialset
