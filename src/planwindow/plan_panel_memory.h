#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace dialset {

// The plan the panel had open last, kept in the working folder so that a
// restart shows its rooms' states again: the plan file's path and the
// template's name as given (a palette's name or a path), UTF-8.
inline constexpr const char* kLastPlanFileName = "WardPlan";

struct RememberedPlan {
  std::filesystem::path planFile;
  std::string templateName;
};

// The plan kept in `folder`, read as any file another program could have
// written: a plain file only (no link, no FIFO), bounded, two lines of UTF-8
// text without control characters. Nothing when there is none or it is refused.
std::optional<RememberedPlan> RecallPlan(const std::filesystem::path& folder);

// Keeps the plan in `folder`; why it could not, when it could not.
std::optional<std::string> RememberPlan(const std::filesystem::path& folder,
                                        const RememberedPlan& plan);

}  // namespace dialset
