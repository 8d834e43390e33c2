#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/cli_arguments.h"
#include "cli/cli_program.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const auto parsed = dialset::ParseArguments(argc - 1, argv + 1);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "dialset-cli: %s\nTry: dialset-cli --help\n", error->c_str());
    return dialset::kExitUsage;
  }
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  if (error) folder = ".";
  return dialset::RunCli(std::get<dialset::CliArguments>(parsed), folder, stdout, stderr,
                         ::isatty(STDERR_FILENO) == 1);
}
