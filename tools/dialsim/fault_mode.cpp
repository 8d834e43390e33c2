/*
 * Turns a fault's text, a name with an optional ":K", into a FaultMode, and prints the list of
 * faults for the help. Both work from one table, so a new row is parsed and documented together.
 */
#include "fault_mode.h"

#include <charconv>

namespace dialset::sim {

namespace {

struct FaultName {
  Fault kind;
  const char* name;
  int defaultArg;
  const char* help;
};

constexpr FaultName kFaults[] = {
    {Fault::Silent, "silent", 0, "answers nothing at all"},
    {Fault::NeverReady, "never-ready", 0, "never says \"!\" after \"<\" (no download possible)"},
    {Fault::StopAfter, "stop-after", 10, "goes quiet after K records of an upload or download"},
    {Fault::EarlyEndMarker, "early-end", 23, "sends the upload's end marker after K records"},
    {Fault::WrongEndMarker, "wrong-end", 0,
     "sends a 25th upload record that is not the end marker"},
    {Fault::GluedVersion, "glued-version", 0,
     "sends the version record and its marker as one piece"},
    {Fault::NoVersionMarker, "no-marker", 0, "sends the version record but never its end marker"},
    {Fault::NoiseBeforeAnswer, "noise", 0,
     "sends a stray \"#\" just before every \"!\" to a \"?\""},
    {Fault::DoubleMarks, "double-marks", 0,
     "answers \"!!\": K=0 to the first \"?\", else before download record K, then a lone \"!\""},
    {Fault::HangUp, "hang-up", 12, "hangs up the line after K records of an upload or download"},
    {Fault::TooSlow, "too-slow", 11, "spreads the 24 upload records and the marker over K seconds"},
};

}  // namespace

std::optional<FaultMode> ParseFaultMode(std::string_view text) {
  const auto colon = text.find(':');
  // Without a colon, find gives npos and substr takes the whole text.
  const std::string_view name = text.substr(0, colon);
  for (const auto& f : kFaults) {
    if (name != f.name) continue;
    FaultMode mode{f.kind, f.defaultArg};
    // No colon keeps the table's K: "stop-after" means 10, "stop-after:5" means 5.
    if (colon == std::string_view::npos) return mode;
    const std::string_view number = text.substr(colon + 1);
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), mode.arg);
    // The number must use up the rest of the text: "stop-after:", "stop-after:5x" and
    // "stop-after:-1" are all refused.
    if (error != std::errc() || end != number.data() + number.size() || mode.arg < 0)
      return std::nullopt;
    return mode;
  }
  return std::nullopt;
}

std::string FaultModeHelp() {
  std::string help;
  for (const auto& f : kFaults) {
    std::string name = f.name;
    // Double-marks is named here because its default K of 0 is a real choice, while elsewhere 0
    // means that K is not used.
    if (f.kind == Fault::DoubleMarks || f.defaultArg != 0) name += "[:K]";
    // Pads names to 18 columns: "hang-up[:K]" has 11 characters and gets 7 blanks. A longer name
    // still gets one.
    help += std::string(20, ' ') + name +
            std::string(name.size() < 18 ? 18 - name.size() : 1, ' ') + f.help;
    if (f.defaultArg != 0) help += " (K=" + std::to_string(f.defaultArg) + ")";
    help += "\n";
  }
  return help;
}

}  // namespace dialset::sim
