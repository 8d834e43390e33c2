/*
 * Turns the program's arguments into ready texts and an exit code, printing nothing itself, so the
 * caller decides where they go. The usage line is kept apart from the longer help because a
 * refusal shows it too. Asked-for text goes in out with code 0, and a refusal goes in err with
 * code 2.
 */
#include "app/command_line.h"

#include <string>
#include <string_view>

#include "model/versions.h"

namespace dialset {

namespace {

constexpr std::string_view kUsage = "Usage: dialset [--help | --version]\n";

// Starts with a line break, since it is joined directly after kUsage.
constexpr std::string_view kHelp =
    "\n"
    "DialSet configures a room-level nurse-call and emergency telephone dialler\n"
    "over its serial port: it reads the settings the unit holds, stores new ones,\n"
    "and proves by reading back that the unit holds exactly what was stored.\n"
    "Without an argument it opens its window.\n"
    "\n"
    "Files: \"CommPort\" (the chosen port), the palettes \"palette_1\" to\n"
    "\"palette_12\", the history of every unit \"dialset-history.sqlite\" (each\n"
    "READ and STORE that reached a unit) and its other files live in the\n"
    "working folder: the current folder when started from a terminal, ~/DialSet\n"
    "(made on first start) when started from the desktop menu. An entry named\n"
    "COMn there, such as a link to /dev/ttyUSB0, is what the port list's COMn\n"
    "opens.\n"
    "\n"
    "Options:\n"
    "  --help     show this text and end\n"
    "  --version  show the name and version and end\n"
    "\n"
    "Exit status: 0, or 2 for an argument it does not know.\n";

}  // namespace

std::optional<CommandLineAnswer> AnswerCommandLine(std::span<const char* const> arguments) {
  if (arguments.empty()) return std::nullopt;
  // An option counts when it stands alone: "--help --version" falls through and is refused.
  if (arguments.size() == 1) {
    const std::string_view only = arguments[0];
    if (only == "--version")
      return CommandLineAnswer{0, "DialSet " + std::string(kProgramVersion) + "\n", {}};
    if (only == "--help") return CommandLineAnswer{0, std::string(kUsage) + std::string(kHelp), {}};
  }
  // At least one argument is left here, so arguments[0] exists. A lone "-h" gives: dialset:
  // unknown argument "-h".
  const std::string why = arguments.size() > 1
                              ? "dialset: takes one argument at most\n"
                              : "dialset: unknown argument \"" + std::string(arguments[0]) + "\"\n";
  return CommandLineAnswer{2, {}, why + std::string(kUsage) + "Try \"dialset --help\" for more.\n"};
}

}  // namespace dialset
