#pragma once
// What the store benchmarks share: the time the line needs for one store with
// read-back, and who a cycle waited for, read from dialsim's log.
#include <cstdio>
#include <string>
#include <vector>

#include "device_model.h"
#include "model/parameter_list.h"
#include "support/dialsim_process.h"

namespace dialset::bench {

constexpr double kCharacterSeconds = 10.0 / 9600.0;  // start bit, 8 data bits, stop bit
constexpr double kPauseAfterLastRecord = 1.0;

// What one store with read-back puts on the line, when every wait is met at
// its first poll: the PC's characters and the unit's, and the unit's pauses.
struct StoreTraffic {
  int pcCharacters = 0;
  int unitCharacters = 0;
  int answerPauses = 0;  // before the "!" that answers a "?"
  int gapPauses = 0;     // before each version piece, upload record and download "!"
};

inline StoreTraffic ExpectedStoreTraffic() {
  StoreTraffic t;
  const int polls = 3;  // before "^", before "<", before the read-back's ">"
  t.pcCharacters = polls + 1 /* ^ */ + 1 /* < */ + kRecordCount * kRecordLength + 1 /* > */;
  t.unitCharacters = polls + 12 + 12                        // version record and its end marker
                     + kRecordCount                         // a "!" before each record stored
                     + (kRecordCount + 1) * kRecordLength;  // records read back, end marker
  t.answerPauses = polls;
  t.gapPauses = 2 + kRecordCount + (kRecordCount + 1);
  return t;
}

inline double WireSeconds(const StoreTraffic& t, const sim::DeviceOptions& unit) {
  return (t.pcCharacters + t.unitCharacters) * kCharacterSeconds +
         t.answerPauses * unit.answerSeconds + t.gapPauses * unit.gapSeconds;
}

// Who the cycle waited for, read from dialsim's log: a stretch that ends in
// a character from the PC was the PC's turn (its reactions, the question,
// the fixed pause), one that ends in a character from the unit the unit's
// (the line's time and the unit's pauses, and the simulator's own delays).
// Before the first character and after the last it is the PC's.
struct Turns {
  double pcSeconds = 0;
  double unitSeconds = 0;
  size_t pcCharacters = 0;
  size_t unitCharacters = 0;
  struct Long {
    double from;  // seconds into the cycle
    double seconds;
    std::string before;  // the PC's character that ended it
  };
  std::vector<Long> longPcTurns;
};

constexpr double kLongTurn = 0.004;

inline Turns TurnsOf(const std::vector<test::DialsimProcess::LogLine>& log, double start,
                     double end) {
  Turns turns;
  double last = start;
  for (const auto& line : log) {
    if (line.at < start || line.at > end) continue;
    const bool fromPc = line.what == "in";
    (fromPc ? turns.pcSeconds : turns.unitSeconds) += line.at - last;
    if (fromPc && line.at - last > kLongTurn)
      turns.longPcTurns.push_back({last - start, line.at - last, line.bytes.substr(0, 1)});
    (fromPc ? turns.pcCharacters : turns.unitCharacters) += line.bytes.size();
    last = line.at;
  }
  turns.pcSeconds += end - last;
  if (end - last > kLongTurn) turns.longPcTurns.push_back({last - start, end - last, ""});
  return turns;
}

// One line for each of the PC's turns that took longer than kLongTurn.
inline void PrintLongTurns(const Turns& turns) {
  for (const auto& t : turns.longPcTurns) {
    std::printf("    the PC's turn from %.3f s took %.1f ms, up to ", t.from, t.seconds * 1000.0);
    std::printf(t.before.empty() ? "the end\n" : "its \"%s\"\n", t.before.c_str());
  }
}

inline std::string Milliseconds(double seconds) {
  return std::to_string(static_cast<long>(seconds * 1000.0 + 0.5));
}

// Starts dialsim at 9600 baud with the unit's own pauses, told out loud so
// that the line's time above counts the same ones. False, told on stderr,
// when it does not come up.
inline bool StartPacedDialsim(test::DialsimProcess& dialsim, const sim::DeviceOptions& unit) {
  std::string error;
  if (dialsim.Start({"--baud-pace", "--gap", QString::fromStdString(Milliseconds(unit.gapSeconds)),
                     "--answer", QString::fromStdString(Milliseconds(unit.answerSeconds))},
                    error))
    return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

}  // namespace dialset::bench
