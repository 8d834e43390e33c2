#pragma once
#include <filesystem>
#include <string>
#include <variant>

#include "model/dates.h"
#include "model/unit_configuration.h"

namespace dialset {

// The Green Area a configuration file gives: the JSON of `read` (it starts
// with "{"), or else a palette file in its 88-field line, loaded as the
// window's READ from Palette loads it into a Green Area at its defaults
// dated `today` (a palette keeps no installation date). Or why it cannot.
std::variant<UnitConfiguration, std::string> LoadConfigurationFile(
    const std::filesystem::path& path, const CalendarDate& today);

// The same for a file's bytes already read; `name` goes in front of a reason.
std::variant<UnitConfiguration, std::string> ConfigurationFromBytes(const std::string& name,
                                                                    const std::string& bytes,
                                                                    const CalendarDate& today);

}  // namespace dialset
