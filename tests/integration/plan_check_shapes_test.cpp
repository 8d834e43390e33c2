// `dialset-cli plan check` on plans as spreadsheets write them (semicolons,
// tabs, UTF-8 with its mark, Windows-1252) and as they go wrong (a stray
// byte in UTF-8, a "€" the unit cannot keep, a hostile file of 300 000
// problems): how it read the file, every problem's row and column, and never
// more than 201 lines.
#include "cli_pty_fixture.h"
#include "model/defaults.h"
#include "palettes/palette_record.h"
#include "plan/plan_file.h"

namespace dialset::test {
namespace {

struct ShapeCase {
  const char* name;
  std::string plan;
  std::string printed;  // stdout
  std::string told;     // a part of stderr
};

class PlanCheckShapes : public CliPtyTest, public ::testing::WithParamInterface<ShapeCase> {
 protected:
  PlanCheckShapes() : CliPtyTest("dialset_plan_shapes") {}

  void SetUp() override {
    CliPtyTest::SetUp();
    WriteFile("palette_3", FormatPaletteRecord(GreenAreaDefaults({2007, 5, 17})));
  }
};

TEST_P(PlanCheckShapes, SaysHowItReadThePlanAndWhereItIsWrong) {
  const ShapeCase& c = GetParam();
  WriteFile("ward.csv", c.plan);
  const CliResult r = Run({"plan", "check", "ward.csv", "--template", "palette_3"});
  ASSERT_TRUE(r.finished) << Describe(r);
  EXPECT_EQ(r.out, c.printed) << Describe(r);
  EXPECT_EQ(r.exitCode, c.printed.empty() ? 0 : 1) << Describe(r);
  EXPECT_NE(r.err.find(c.told), std::string::npos) << Describe(r);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanCheckShapes,
    ::testing::Values(
        ShapeCase{"SemicolonsWindows1252",
                  "RoomNr;SerialNr;FacilityName\r\n201;SN-1;Caf\xE9\r\n202;;\r\n", "",
                  "ward.csv: 2 rooms, no problems (Latin-1)"},
        ShapeCase{"TabsUtf8", "RoomNr\tFacilityName\n201\tZ\xC3\xBCrich\n", "",
                  "ward.csv: 1 room, no problems (UTF-8)"},
        ShapeCase{"Utf8MarkCrLf", "\xEF\xBB\xBFRoomNr,FacilityName\r\n201,Caf\xC3\xA9\r\n", "",
                  "ward.csv: 1 room, no problems (UTF-8)"},
        // A byte Windows-1252 leaves undefined is a byte the unit keeps.
        ShapeCase{"Windows1252", "RoomNr;FacilityName\r\n201;Caf\xE9\x81\r\n", "",
                  "ward.csv: 1 room, no problems (Windows-1252)"},
        ShapeCase{"StrayByteInUtf8", "RoomNr;FacilityName\r\n201;K\xC3\xB6ln\r\n202;Z\xFCrich\r\n",
                  "ward.csv: row 3, column 2: the byte 0xFC is not UTF-8, though the rest of the "
                  "text is: save the plan as UTF-8 again\n",
                  "ward.csv: 1 problem"},
        ShapeCase{"EuroInWindows1252", "RoomNr;FacilityName\r\n201;Caf\xE9\r\n202;\x80uro\r\n",
                  "ward.csv: row 3, column 2 (FacilityName): holds a character that the unit "
                  "cannot keep (it keeps Latin-1, one byte a character)\n",
                  "ward.csv: 1 problem"}),
    [](const auto& info) { return std::string(info.param.name); });

class PlanCheckHostile : public CliPtyTest {
 protected:
  PlanCheckHostile() : CliPtyTest("dialset_plan_hostile") {}
};

// 200 000 columns without a name and 100 000 rows of the same room: the
// first 200 problems in file order, one line that counts the rest, and the
// whole count on stderr.
TEST_F(PlanCheckHostile, ListsTwoHundredProblemsAndCountsTheRest) {
  constexpr int kColumns = 200000;
  constexpr int kRows = 100000;
  constexpr int kProblems = kColumns + (kRows - 1);
  std::string plan = "RoomNr" + std::string(kColumns, ',') + "\r\n";
  for (int r = 0; r < kRows; ++r) plan += "1\r\n";
  WriteFile("palette_3", FormatPaletteRecord(GreenAreaDefaults({2007, 5, 17})));
  WriteFile("hostile.csv", plan);
  const CliResult r = Run({"plan", "check", "hostile.csv", "--template", "palette_3"});
  ASSERT_TRUE(r.finished) << Describe(r);
  EXPECT_EQ(r.exitCode, 1);
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(r.out.substr(at, end - at));
  ASSERT_EQ(lines.size(), kPlanProblemsListed + 1);
  for (size_t i = 0; i < kPlanProblemsListed; ++i)
    EXPECT_EQ(lines[i],
              "hostile.csv: row 1, column " + std::to_string(i + 2) + ": a column without a name");
  EXPECT_EQ(lines.back(), "hostile.csv: and " +
                              std::to_string(kProblems - static_cast<int>(kPlanProblemsListed)) +
                              " more problems");
  EXPECT_NE(r.err.find("hostile.csv: " + std::to_string(kProblems) + " problems"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace dialset::test
