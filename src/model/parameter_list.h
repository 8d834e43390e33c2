#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "unit_configuration.h"

namespace dialset {

constexpr int kRecordCount = 24;   // parameter records 1 to 24
constexpr int kRecordLength = 24;  // characters of each record
constexpr int kVersionCell = 60;   // the device's software version record

// Numbered text cells 0 to 100: cells 1 to 24 are the device's parameter
// records, cell 60 its software version record. Lives for the whole run.
class ParameterList {
 public:
  static constexpr int kCellCount = 101;

  std::string& operator[](int cell) { return cells_.at(cell); }
  const std::string& operator[](int cell) const { return cells_.at(cell); }

 private:
  std::array<std::string, kCellCount> cells_;
};

// Cut a text at its first blank (character 32; no other character counts).
void RemoveSpaces(std::string& value);

// A text without the blanks (character 32) that pad it on either side, as a
// value without the places that fill it or a prompt without its margins.
std::string WithoutPadding(std::string_view text);

// Rebuilds cells 1 to 24 from a Green Area configuration.
void PackParameterList(const UnitConfiguration& green, ParameterList& list);

// Cells 1 to 24, in order: the records as they go to the unit or came from it.
std::vector<std::string> RecordsOfList(const ParameterList& list);

// What the Yellow Area shows for cells 1 to 24: texts, captions, the date
// names and the light captions with their colours. Members that the records
// do not carry (the at-source choice excepted) stay empty.
UnitConfiguration UnpackToYellowArea(const ParameterList& list);

}  // namespace dialset
