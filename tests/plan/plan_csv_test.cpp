/*
 * Feeds small CSV texts to ReadCsv and checks the table it returns: numbered rows, cells converted
 * to Latin-1, the encoding and separator it settled on, and the place and text of an error. Most
 * tests are tables of cases: a struct describes one case, a TEST_P body checks it, and the list
 * below the body holds the cases. An empty error text means the content was read. Rows and columns
 * count from 1, and a row is a record, which may span several lines.
 */
#include "plan/plan_csv.h"

#include <gtest/gtest.h>

namespace dialset::test {
namespace {

using Rows = std::vector<std::pair<int, std::vector<std::string>>>;

// Flattens the table into plain pairs that can be compared in one step. The beyondLatin1 marks are
// lost here; they have tests of their own.
Rows TextOf(const CsvTable& table) {
  Rows rows;
  for (const CsvRow& row : table.rows) {
    std::vector<std::string> cells;
    for (const CsvCell& cell : row.cells) cells.push_back(cell.text);
    rows.emplace_back(row.number, cells);
  }
  return rows;
}

struct CsvCase {
  const char* name;
  std::string content;
  Rows rows;
  // The defaults let a case leave out what it does not test: plain ASCII is reported as UTF-8, and
  // the comma is the usual separator.
  PlanEncoding encoding = PlanEncoding::Utf8;
  char separator = ',';
};

class CsvReading : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvReading, SplitsIntoNumberedRowsOfLatin1Cells) {
  const CsvCase& c = GetParam();
  const CsvTable table = ReadCsv(c.content);
  EXPECT_EQ(table.error, "");
  EXPECT_EQ(TextOf(table), c.rows);
  EXPECT_EQ(table.encoding, c.encoding);
  EXPECT_EQ(table.separator, c.separator);
}

// Row numbers count records, blank ones included. In the case with quoted line breaks "last"
// stands on the sixth line but is row 4; with blank rows, row 2 (nothing) and row 4 (a lone comma)
// are left out, so 201 is row 3 and 202 is row 5. The literal after \x93 is split because a hex
// escape takes in every hex digit that follows, and "Caf" would be swallowed. The last argument
// makes each name part of a test name, so names must be unique and hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvReading,
    ::testing::Values(
        CsvCase{"LineFeeds",
                "RoomNr,SerialNr\n201,SN-1\n202,\n",
                {{1, {"RoomNr", "SerialNr"}}, {2, {"201", "SN-1"}}, {3, {"202", ""}}}},
        CsvCase{"CarriageReturnLineFeeds",
                "RoomNr,SerialNr\r\n201,SN-1\r\n",
                {{1, {"RoomNr", "SerialNr"}}, {2, {"201", "SN-1"}}}},
        CsvCase{"NoLineEndAtTheEnd", "RoomNr\r\n201", {{1, {"RoomNr"}}, {2, {"201"}}}},
        CsvCase{"QuotedCommaAndDoubledQuote",
                "A,B\n\"1,2\",\"say \"\"hi\"\"\"\n",
                {{1, {"A", "B"}}, {2, {"1,2", "say \"hi\""}}}},
        CsvCase{"QuotedLineBreaksStayInOneRow",
                "A,B\r\n\"two\r\nlines\",x\r\n\"and\nmore\",y\r\nlast,z\r\n",
                {{1, {"A", "B"}},
                 {2, {"two\r\nlines", "x"}},
                 {3, {"and\nmore", "y"}},
                 {4, {"last", "z"}}}},
        CsvCase{"EmptyQuotedFieldAndEmptyEnds",
                "A,B,C\n\"\",,\n1,,\n",
                {{1, {"A", "B", "C"}}, {3, {"1", "", ""}}}},
        CsvCase{"BlankRowsAreLeftOutButCounted",
                "RoomNr\n\n201\n,\n202\n",
                {{1, {"RoomNr"}}, {3, {"201"}}, {5, {"202"}}}},
        CsvCase{"Utf8WithByteOrderMark",
                "\xEF\xBB\xBFRoomNr,FacilityName\n201,Z\xC3\xBCrich\n",
                {{1, {"RoomNr", "FacilityName"}}, {2, {"201", "Z\xFCrich"}}}},
        CsvCase{"Utf8WithoutMark",
                "RoomNr,FacilityName\n201,K\xC3\xB6ln\n",
                {{1, {"RoomNr", "FacilityName"}}, {2, {"201", "K\xF6ln"}}}},
        CsvCase{"Latin1",
                "RoomNr,FacilityName\n201,Z\xFCrich\n",
                {{1, {"RoomNr", "FacilityName"}}, {2, {"201", "Z\xFCrich"}}},
                PlanEncoding::Latin1},
        // An overlong UTF-8 form is no UTF-8: the bytes are Latin-1.
        CsvCase{"OverlongFormIsLatin1",
                "A\n\xC0\xAF\n",
                {{1, {"A"}}, {2, {"\xC0\xAF"}}},
                PlanEncoding::Latin1},
        // As spreadsheets set to German, French or Dutch write "CSV".
        CsvCase{"Semicolons",
                "RoomNr;SerialNr\r\n201;SN-1\r\n202;\r\n",
                {{1, {"RoomNr", "SerialNr"}}, {2, {"201", "SN-1"}}, {3, {"202", ""}}},
                PlanEncoding::Utf8,
                ';'},
        CsvCase{"SemicolonsQuotedAsRfc4180",
                "A;B;C\n\"1;2\";\"x,\"\"y\"\"\";\"two\nlines\"\n",
                {{1, {"A", "B", "C"}}, {2, {"1;2", "x,\"y\"", "two\nlines"}}},
                PlanEncoding::Utf8,
                ';'},
        CsvCase{"Tabs",
                "A\tB\r\n1,2\t\"x\ty\"\r\n",
                {{1, {"A", "B"}}, {2, {"1,2", "x\ty"}}},
                PlanEncoding::Utf8,
                '\t'},
        // A header of one column splits alike with each: the comma stays.
        CsvCase{"CommaOnATie", "A\n1;2,3\n", {{1, {"A"}}, {2, {"1;2", "3"}}}},
        CsvCase{"Utf8MarkCrLfSemicolons",
                "\xEF\xBB\xBFRoomNr;FacilityName\r\n201;Z\xC3\xBCrich\r\n",
                {{1, {"RoomNr", "FacilityName"}}, {2, {"201", "Z\xFCrich"}}},
                PlanEncoding::Utf8,
                ';'},
        // A byte in 0x80 to 0x9F: what a spreadsheet on Windows writes. The
        // typographic quotes are beyond Latin-1 ("?"); the Latin-1 letters
        // keep their bytes.
        CsvCase{"Windows1252",
                "A;B\r\n\x93"
                "Caf\xE9\x94;\xFC\r\n",
                {{1, {"A", "B"}}, {2, {"?Caf\xE9?", "\xFC"}}},
                PlanEncoding::Windows1252,
                ';'},
        // The five bytes Windows-1252 leaves undefined stand for themselves.
        CsvCase{"Windows1252UndefinedByte",
                "A\n\x81\xE9\n",
                {{1, {"A"}}, {2, {"\x81\xE9"}}},
                PlanEncoding::Windows1252}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameterised cases run under the suite name "Cases/CsvReading", so this plain test does not
// clash with their fixture class.
TEST(CsvReading, ACharacterBeyondLatin1IsMarkedNotDropped) {
  const CsvTable table = ReadCsv("RoomNr,FacilityName\n201,\xE2\x82\xAC-Ward\n");
  ASSERT_EQ(table.rows.size(), 2u);
  // The euro sign takes three bytes in UTF-8 and has no place in Latin-1. The mark belongs to the
  // cell, so the room number beside it stays unmarked.
  const CsvCell& cell = table.rows[1].cells[1];
  EXPECT_TRUE(cell.beyondLatin1);
  EXPECT_FALSE(table.rows[1].cells[0].beyondLatin1);
}

struct BeyondCase {
  const char* name;
  std::string content;  // a header "A", then one cell
  bool beyondLatin1;
};

class CellBeyondLatin1 : public ::testing::TestWithParam<BeyondCase> {};

TEST_P(CellBeyondLatin1, IsMarkedWhateverTheEncoding) {
  const CsvTable table = ReadCsv(GetParam().content);
  ASSERT_EQ(table.error, "");
  // The row count is asserted before indexing, since rows[1] on a shorter table would be undefined
  // behaviour.
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[1].cells.at(0).beyondLatin1, GetParam().beyondLatin1);
}

// The mark follows the character, not the byte: the euro is marked both as E2 82 AC and as 80. E9
// 96 is no UTF-8, as E9 there needs two continuation bytes, and 96 makes it Windows-1252, where it
// is a dash. 9D is undefined in that encoding, is kept as it is and so is not marked.
INSTANTIATE_TEST_SUITE_P(Cases, CellBeyondLatin1,
                         ::testing::Values(BeyondCase{"EuroInUtf8", "A\n\xE2\x82\xAC\n", true},
                                           BeyondCase{"EuroInWindows1252", "A\n\x80\n", true},
                                           BeyondCase{"DashInWindows1252", "A\n\xE9\x96\n", true},
                                           BeyondCase{"UndefinedInWindows1252", "A\n\x9D\n", false},
                                           BeyondCase{"EAcuteInUtf8", "A\n\xC3\xA9\n", false},
                                           BeyondCase{"EAcuteInLatin1", "A\n\xE9\n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SeparatorCase {
  const char* name;
  std::string header;
  char separator;
};

class SeparatorChoice : public ::testing::TestWithParam<SeparatorCase> {};

// The plan's reader knows its column names; the one that splits the header
// into the most of them separates the fields.
TEST_P(SeparatorChoice, IsTheOneThatSplitsTheHeaderIntoKnownColumns) {
  // Tells ReadCsv which column names count when it weighs the separators against each other.
  const auto known = [](std::string_view name) {
    return name == "RoomNr" || name == "SerialNr" || name == "FacilityName";
  };
  const CsvTable table = ReadCsv(GetParam().header + "\r\n201\r\n", known);
  EXPECT_EQ(table.separator, GetParam().separator);
}

// In "RoomNr;Notes, more;SerialNr" the semicolon yields two known names and the comma none, as
// "RoomNr;Notes" is not a known name. With "Room;Serial" no separator yields a known name, so the
// comma stays although the semicolon would give two columns. In the quoted case a split at
// semicolons would leave text after a closing quote.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeparatorChoice,
    ::testing::Values(SeparatorCase{"Comma", "RoomNr,SerialNr,FacilityName", ','},
                      SeparatorCase{"Semicolon", "RoomNr;SerialNr;FacilityName", ';'},
                      SeparatorCase{"Tab", "RoomNr\tSerialNr", '\t'},
                      // Commas inside unknown names do not decide.
                      SeparatorCase{"SemicolonWithCommasInNames", "RoomNr;Notes, more;SerialNr",
                                    ';'},
                      SeparatorCase{"CommaWithASemicolonInAName", "RoomNr,SerialNr,Note;x", ','},
                      // A separator that breaks the header's quoting is never chosen.
                      SeparatorCase{"QuotedSemicolon", "\"RoomNr;x\",SerialNr", ','},
                      SeparatorCase{"NothingKnown", "Room;Serial", ','},
                      SeparatorCase{"EmptyHeader", "", ','}),
    [](const auto& info) { return std::string(info.param.name); });

struct BrokenCase {
  const char* name;
  std::string content;
  int row;
  // Counts fields, not characters: the stray quote in the row 1,2"3 is in column 2.
  int column;
  size_t rowsKept;        // before the fault
  // Left empty, it matches any text, because find("") succeeds at 0; the error must still not be
  // empty.
  const char* says = "";  // a part of the error's text
};

class BrokenCsv : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenCsv, IsReportedWhereItBreaks) {
  const BrokenCase& c = GetParam();
  const CsvTable table = ReadCsv(c.content);
  EXPECT_NE(table.error, "");
  EXPECT_EQ(table.errorRow, c.row);
  EXPECT_EQ(table.errorColumn, c.column);
  EXPECT_EQ(table.rows.size(), c.rowsKept);
  EXPECT_NE(table.error.find(c.says), std::string::npos) << table.error;
}

// Faults in the quoting or the line ends keep the rows before them; faults in the encoding keep
// none. An unclosed quote is reported where it opens, row 3 column 2, not at the end of the
// content. A lone FC byte would pass as Latin-1, but a valid sequence such as C3 B6 elsewhere, or
// the mark, commits the content to UTF-8 and makes it an error. The UTF-16 contents pass their
// length, 6, because they hold zero bytes at which a plain C string would end.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenCsv,
    ::testing::Values(
        BrokenCase{"QuoteInsideAField", "A,B\n1,2\"3\n", 2, 2, 1},
        BrokenCase{"TextAfterClosingQuote", "A,B\n\"1\"x,2\n", 2, 1, 1},
        BrokenCase{"QuoteNeverClosed", "A,B\n1,2\n3,\"open\n4,5\n", 3, 2, 2},
        BrokenCase{"LoneCarriageReturn", "A,B\r1,2\r\n", 1, 2, 0},
        // Named where the byte that breaks the UTF-8 stands.
        BrokenCase{"MarkButNotUtf8",
                   "\xEF\xBB\xBF"
                   "A\n\xFC\n",
                   2, 1, 0, "mark but is not UTF-8 (the byte 0xFC)"},
        // UTF-8 elsewhere, so no other reading is safe: no row is kept.
        BrokenCase{"StrayByteInUtf8", "RoomNr,FacilityName\n201,K\xC3\xB6ln\n202,Z\xFCrich\n", 3, 2,
                   0, "the byte 0xFC is not UTF-8"},
        BrokenCase{"StrayByteInAQuotedFieldOverTwoLines", "A;B\n1;\"two\nlines \xC3\xA9 \xFF\"\n",
                   2, 2, 0, "0xFF"},
        // A spreadsheet's "Unicode text".
        BrokenCase{"Utf16LittleEndian",
                   std::string("\xFF\xFE"
                               "A\0\n\0",
                               6),
                   1, 1, 0, "UTF-16"},
        BrokenCase{"Utf16BigEndian", std::string("\xFE\xFF\0A\0\n", 6), 1, 1, 0, "UTF-16"},
        BrokenCase{"Utf8CutOffAtTheEnd", "A\n\xC3\xA9\n\xC3", 3, 1, 0, "0xC3"},
        BrokenCase{"ASurrogateIsNoUtf8", "A\n\xC3\xA9,\xED\xA0\x80\n", 2, 2, 0, "0xED"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dialset::test
