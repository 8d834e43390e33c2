#pragma once
// A history of many events as a team's PCs make them over the years: a
// facility's units read and stored again and again, mostly verified, some
// failing, by several technicians on several PCs, written through the real
// schema, so that the history window, its filters, the fleet view and the
// program's start can be measured on a file of realistic size.
#include <filesystem>
#include <string>
#include <vector>

namespace dialset::bench {

struct HistoryShape {
  int events = 100000;
  int facilities = 20;
  int units = 0;  // 0: one unit for every twenty events
  int pcs = 6;  // the first is this PC: its events are "here", the others' were taken from the team
  unsigned seed = 1;
};

struct GeneratedHistory {
  int events = 0;
  int units = 0;
  std::vector<std::string> serials;  // every unit's, in the order they were made
  std::string problem;               // empty when the file was written
};

// Writes the events into the history file of `folder` (made when missing).
GeneratedHistory GenerateHistory(const std::filesystem::path& folder, const HistoryShape& shape);

}  // namespace dialset::bench
