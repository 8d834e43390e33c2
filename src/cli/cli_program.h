#pragma once
#include <cstdio>
#include <filesystem>

#include "cli/cli_arguments.h"

namespace dialset {

// Runs one command of dialset-cli in the working folder `folder`: results
// to `out`, status lines and messages to `err` (drawn in place when
// `terminal`). Needs a running QCoreApplication; plan report needs a
// QGuiApplication (NeedsGui). Returns the exit code.
int RunCli(const CliArguments& args, const std::filesystem::path& folder, std::FILE* out,
           std::FILE* err, bool terminal);

// Whether the command draws (the ward report's PDF needs fonts, so a
// QGuiApplication): the program then makes one on the offscreen platform.
bool NeedsGui(const CliArguments& args);

}  // namespace dialset
