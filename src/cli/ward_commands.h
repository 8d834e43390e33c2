#pragma once
#include <cstdio>
#include <filesystem>

#include "cli/cli_arguments.h"

namespace dialset {

// The ward without a window, as the plan panel shows and changes it; each
// reads the plan and its template, and the plan's state from the history of
// `folder`. Return the exit code.

// plan status PLAN --template T [--json]: every row on `out`; 0 when every
// room is verified, 1 otherwise.
int PlanStatus(const CliArguments& args, const std::filesystem::path& folder, std::FILE* out,
               std::FILE* err, bool terminal);

// plan report PLAN --template T -o FILE.pdf [--csv FILE.csv]: the ward report
// the panel's buttons write. Needs a QGuiApplication (the PDF's fonts).
int PlanReport(const CliArguments& args, const std::filesystem::path& folder, std::FILE* err,
               bool terminal);

// plan skip|choose PLAN --template T --room R: the room left out, or chosen
// again (waiting), as the panel's buttons do.
int PlanSkipOrChoose(const CliArguments& args, const std::filesystem::path& folder, std::FILE* err,
                     bool terminal);

}  // namespace dialset
