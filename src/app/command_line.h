#pragma once

#include <optional>
#include <span>
#include <string>

namespace dialset {

// What the program prints and returns for its arguments, before any window
// opens or any file is touched.
struct CommandLineAnswer {
  int exitCode = 0;
  std::string out;
  std::string err;
};

// The program takes no configuration: with no argument it opens its window
// (nullopt); --help and --version answer and end; anything else is refused
// with the usage and exit code 2.
std::optional<CommandLineAnswer> AnswerCommandLine(std::span<const char* const> arguments);

}  // namespace dialset
