#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "cli/history_arguments.h"

namespace dialset {

// The exit codes of dialset-cli.
enum ExitCode : int {
  kExitDone = 0,           // done (a store: verified)
  kExitFailed = 1,         // a validation or verify failure, differences found, a file not written
  kExitUsage = 2,          // wrong arguments, or an input file that cannot be used
  kExitPortNotOpened = 3,  // the port could not be opened
  kExitLinkFailure = 4,    // a time-out or a protocol failure
  kExitOtherVersion = 5,   // the unit runs another software version
  kExitInterrupted = 130,  // ended by Ctrl-C (SIGINT) or SIGTERM during a command
};

enum class CliCommand {
  Help,
  Read,
  Store,
  Verify,
  Ports,
  Palette,
  PlanCheck,
  PlanStatus,  // plan status PLAN --template T [--json]
  PlanReport,  // plan report PLAN --template T -o FILE.pdf [--csv FILE.csv]
  PlanSkip,    // plan skip PLAN --template T --room R
  PlanChoose,  // plan choose PLAN --template T --room R (choose again)
  History
};
enum class ReadFormat { Json, Palette, Records };

// Where the unit is: COMn as the window reaches it, or a device by its path.
struct PortArgument {
  int com = 0;                   // 1 to 24; 0 for a device path
  std::filesystem::path device;  // when com is 0

  std::string Name() const { return com > 0 ? "COM" + std::to_string(com) : device.string(); }
};

struct CliArguments {
  CliCommand command = CliCommand::Help;
  std::optional<PortArgument> port;
  ReadFormat format = ReadFormat::Json;
  std::optional<std::filesystem::path> output;  // read -o FILE; plan report -o FILE.pdf
  std::optional<std::filesystem::path> csv;     // plan report --csv FILE.csv
  std::filesystem::path file;                   // store, verify: the configuration
  bool eachUnit = false;
  int palette = 0;
  bool json = false;
  std::optional<std::filesystem::path> from;  // palette N --from FILE
  // A ward plan: store --plan FILE, plan check|status|report|skip|choose FILE
  // (in `file`); its template (a palette's name or a path); store --room ROOM
  // of the plan only, or the room that plan skip|choose changes.
  std::optional<std::filesystem::path> plan;
  std::string templateName;
  std::optional<std::string> room;
  // store --plan --new-run: a new run of the same ward, every room waiting
  // again, the old run kept in the history.
  bool newRun = false;
  // plan status|report --run N: an earlier run of the ward than its latest.
  std::optional<int> run;
  HistoryArguments history;  // history ...
};

// The arguments after the program's name, or what is wrong with them.
std::variant<CliArguments, std::string> ParseArguments(int argc, const char* const* argv);

// The --help text: every subcommand, option and exit code.
const char* HelpText();

}  // namespace dialset
