#pragma once
#include <string>
#include <string_view>

namespace dialset {

// This program's own version, as its package, its --version and its window
// title give it. It comes from the project's version in the build.
constexpr std::string_view kProgramVersion = DIALSET_VERSION;

// The software version a unit must report before any setting is exchanged
// with it. It follows the unit's records, not this program: a new release
// of the program that speaks to the same units keeps it.
constexpr std::string_view kUnitSoftVersion = "Version 24.2";

// The text of TxtPCSoftVersion: the version a unit must report, then line
// breaks and blanks.
inline const std::string kPcSoftVersionText = std::string(kUnitSoftVersion) + "\r\n\r\n   ";

}  // namespace dialset
