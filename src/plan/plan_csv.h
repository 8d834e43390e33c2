#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dialset {

// A plan file is comma-separated values: fields separated by commas, records
// by CR LF or LF; a field in double quotes may hold commas, line breaks and
// doubled double quotes (one quote each). The text is UTF-8 (a byte order
// mark in front is allowed) or, when it is not valid UTF-8, Latin-1.
//
// Rows are numbered as a spreadsheet shows them: the header is row 1, the
// first room row 2. A quoted line break does not start a new row.

// A plan of a few hundred rooms is a few tens of kilobytes; far more is no plan.
inline constexpr std::size_t kLargestPlanFile = 1 << 20;

enum class PlanEncoding { Utf8, Latin1 };

struct CsvCell {
  std::string text;           // Latin-1 bytes, one a character, as the unit keeps them
  bool beyondLatin1 = false;  // the UTF-8 text held a character Latin-1 cannot write
};

struct CsvRow {
  int number = 0;  // the row as a spreadsheet numbers it; the header is 1
  std::vector<CsvCell> cells;
};

struct CsvTable {
  PlanEncoding encoding = PlanEncoding::Utf8;
  std::vector<CsvRow> rows;  // the header first; rows with no text at all left out
  // The quoting is broken (a quote inside an unquoted field, text after a
  // closing quote, a quote never closed): where, and what. Rows before it
  // are kept.
  std::string error;
  int errorRow = 0;
  int errorColumn = 0;
};

// Splits the whole content of a plan file.
CsvTable ReadCsv(std::string_view content);

}  // namespace dialset
