#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace dialset::sim {

// The ways the simulated device can misbehave. Each takes at most one
// whole-number argument; what it means is told beside it.
enum class Fault {
  None,
  Silent,             // answers nothing at all
  NeverReady,         // never says "!" after "<"
  StopAfter,          // k records into a transfer it goes quiet (default 10)
  EarlyEndMarker,     // the upload's end marker after k records (default 23)
  WrongEndMarker,     // the upload's 25th record is not the end marker
  GluedVersion,       // the version record and its end marker in one piece
  NoVersionMarker,    // the version record without its end marker
  NoiseBeforeAnswer,  // a stray character just before every answer to "?"
  DoubleMarks,        // "!!": to the first "?" (k = 0), or before download record k
  HangUp,             // hangs up k records into a transfer (default 12)
  TooSlow,            // spreads the upload over k seconds (default 11)
};

struct FaultMode {
  Fault kind = Fault::None;
  int arg = 0;
};

// Reads "name" or "name:k" as the command line gives it; nothing when the
// name or the number is not understood.
std::optional<FaultMode> ParseFaultMode(std::string_view text);

// Each fault's name and what it does, one line each, for --help.
std::string FaultModeHelp();

}  // namespace dialset::sim
