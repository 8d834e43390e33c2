#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dialset {

// A plan file is comma-separated values as a spreadsheet writes them: fields
// separated by commas, semicolons (a spreadsheet set to German, French or
// Dutch) or tabs, records by CR LF or LF; a field in double quotes may hold
// separators, line breaks and doubled double quotes (one quote each). The
// header row decides the separator. The text is UTF-8 (a byte order mark in
// front is allowed) or, when it holds no multi-byte UTF-8 at all,
// Windows-1252 or Latin-1 (plan_encoding.h).
//
// Rows are numbered as a spreadsheet shows them: the header is row 1, the
// first room row 2. A quoted line break does not start a new row.

// A plan of a few hundred rooms is a few tens of kilobytes; far more is no plan.
inline constexpr std::size_t kLargestPlanFile = 1 << 20;

enum class PlanEncoding { Utf8, Latin1, Windows1252 };

struct CsvCell {
  std::string text;           // Latin-1 bytes, one a character, as the unit keeps them
  bool beyondLatin1 = false;  // the text held a character Latin-1 cannot write ("?" in its place)
};

struct CsvRow {
  int number = 0;  // the row as a spreadsheet numbers it; the header is 1
  std::vector<CsvCell> cells;
};

struct CsvTable {
  PlanEncoding encoding = PlanEncoding::Utf8;
  char separator = ',';      // ',', ';' or '\t'
  std::vector<CsvRow> rows;  // the header first; rows with no text at all left out
  // The quoting is broken (a quote inside an unquoted field, text after a
  // closing quote, a quote never closed): where, and what. Rows before it
  // are kept. A byte that breaks the UTF-8 of a file that is UTF-8 elsewhere
  // is named the same way, and then no row is kept: no cell can be trusted.
  std::string error;
  int errorRow = 0;
  int errorColumn = 0;
};

// Tells whether a header cell (its Latin-1 bytes) names a column the reader
// of the table knows.
using KnownColumn = std::function<bool(std::string_view name)>;

// Splits the whole content of a plan file. Of comma, semicolon and tab, the
// separator is the one that splits the header row into the most cells that
// `known` accepts (the first of them on a tie); a separator that breaks the
// header's quoting is never chosen over one that does not.
CsvTable ReadCsv(std::string_view content, const KnownColumn& known);
// As above, with every cell that is not blank taken as known.
CsvTable ReadCsv(std::string_view content);

}  // namespace dialset
