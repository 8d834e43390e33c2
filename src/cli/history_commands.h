#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <variant>

#include "cli/history_arguments.h"

namespace dialset {

// The arguments after "history", or what is wrong with them.
std::variant<HistoryArguments, std::string> ParseHistoryArguments(int argc,
                                                                  const char* const* argv);

// Runs `dialset-cli history sync|list|init-server` in `folder`. Returns the
// exit code.
int RunHistory(const HistoryArguments& args, const std::filesystem::path& folder, std::FILE* out,
               std::FILE* err);

// After a read or a store: one sync with the team's server when one is
// named, a few seconds at most. Writes nothing to stdout and changes no exit
// code; a failure is one line on `err`.
void SyncAfterCommand(const std::filesystem::path& folder, std::FILE* err);

// The help text's part about the history commands.
const char* HistoryHelpText();

}  // namespace dialset
