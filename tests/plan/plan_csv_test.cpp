#include "plan/plan_csv.h"

#include <gtest/gtest.h>

namespace dialset::test {
namespace {

using Rows = std::vector<std::pair<int, std::vector<std::string>>>;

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
  PlanEncoding encoding = PlanEncoding::Utf8;
};

class CsvReading : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvReading, SplitsIntoNumberedRowsOfLatin1Cells) {
  const CsvCase& c = GetParam();
  const CsvTable table = ReadCsv(c.content);
  EXPECT_EQ(table.error, "");
  EXPECT_EQ(TextOf(table), c.rows);
  EXPECT_EQ(table.encoding, c.encoding);
}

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
                PlanEncoding::Latin1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvReading, ACharacterBeyondLatin1IsMarkedNotDropped) {
  const CsvTable table = ReadCsv("RoomNr,FacilityName\n201,\xE2\x82\xAC-Ward\n");
  ASSERT_EQ(table.rows.size(), 2u);
  const CsvCell& cell = table.rows[1].cells[1];
  EXPECT_TRUE(cell.beyondLatin1);
  EXPECT_FALSE(table.rows[1].cells[0].beyondLatin1);
}

struct BrokenCase {
  const char* name;
  std::string content;
  int row;
  int column;
  size_t rowsKept;  // before the fault
};

class BrokenCsv : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenCsv, IsReportedWhereItBreaks) {
  const BrokenCase& c = GetParam();
  const CsvTable table = ReadCsv(c.content);
  EXPECT_NE(table.error, "");
  EXPECT_EQ(table.errorRow, c.row);
  EXPECT_EQ(table.errorColumn, c.column);
  EXPECT_EQ(table.rows.size(), c.rowsKept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenCsv,
    ::testing::Values(BrokenCase{"QuoteInsideAField", "A,B\n1,2\"3\n", 2, 2, 1},
                      BrokenCase{"TextAfterClosingQuote", "A,B\n\"1\"x,2\n", 2, 1, 1},
                      BrokenCase{"QuoteNeverClosed", "A,B\n1,2\n3,\"open\n4,5\n", 3, 2, 2},
                      BrokenCase{"LoneCarriageReturn", "A,B\r1,2\r\n", 1, 2, 0},
                      BrokenCase{"MarkButNotUtf8",
                                 "\xEF\xBB\xBF"
                                 "A\n\xFC\n",
                                 1, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dialset::test
