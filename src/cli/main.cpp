#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "cli/cli_arguments.h"
#include "cli/cli_program.h"

int main(int argc, char** argv) {
  // The arguments first: they tell which application the command needs.
  const auto parsed = dialset::ParseArguments(argc - 1, argv + 1);
  const auto* args = std::get_if<dialset::CliArguments>(&parsed);
  std::unique_ptr<QCoreApplication> app;
  if (args && dialset::NeedsGui(*args)) {
    // The PDF's text needs fonts, and fonts a QGuiApplication; the offscreen
    // platform draws without a display, so a laptop without one (or a
    // script over ssh) writes the report as the window does.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "dialset-cli: %s\nTry: dialset-cli --help\n", error->c_str());
    return dialset::kExitUsage;
  }
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  if (error) folder = ".";
  return dialset::RunCli(*args, folder, stdout, stderr, ::isatty(STDERR_FILENO) == 1);
}
