#pragma once
#include <cstdio>
#include <filesystem>

#include "cli/cli_arguments.h"
#include "cli/device_session.h"
#include "plan/plan_file.h"

namespace dialset {

// The plan and its template read and checked; every problem told on the
// console when there is any (and that nothing is stored).
std::optional<Plan> LoadCheckedPlan(const std::filesystem::path& folder,
                                    const std::filesystem::path& file,
                                    const std::string& templateName, ConsoleScreen& screen);

// plan check PLAN --template TEMPLATE: every problem of the plan, with its
// row and column, on `out`; 1 when there is any, 0 when there is none.
int CheckPlan(const CliArguments& args, const std::filesystem::path& folder, std::FILE* out,
              std::FILE* err, bool terminal);

// store --plan PLAN --template TEMPLATE [--each-unit] [--room ROOM]: the
// plan's rooms into the units, its state kept in the history. Returns the
// exit code.
int StorePlan(const CliArguments& args, const std::filesystem::path& folder, DeviceSession& session,
              std::FILE* out);

}  // namespace dialset
