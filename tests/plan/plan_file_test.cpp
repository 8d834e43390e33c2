#include "plan/plan_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "model/colours.h"
#include "model/defaults.h"
#include "model/lights.h"
#include "palettes/palette_record.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

constexpr CalendarDate kToday{2015, 12, 31};

// The template every plan here uses: a palette of the start-up values with
// the call button's numbers, a facility and a serial number of its own.
UnitConfiguration TemplateValues() {
  UnitConfiguration t = GreenAreaDefaults({2007, 5, 17});
  t.Source(CallSource::CallButt).PhNr1 = "0123456789";
  t.Source(CallSource::CallButt).Delay = ".5";
  t.FacilityName = "StMary";
  t.RoomNr = "999";
  t.SerialNr = "TEMPLATE";
  return t;
}

class PlanFileTest : public ::testing::Test {
 protected:
  PlanFileTest() {
    folder_ = fs::temp_directory_path() /
              ("dialset_plan_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Write("palette_3", FormatPaletteRecord(TemplateValues()));
  }
  ~PlanFileTest() override { fs::remove_all(folder_); }

  void Write(const std::string& name, const std::string& content) {
    std::ofstream(folder_ / name, std::ios::binary) << content;
  }
  Plan Load(const std::string& content, const std::string& templateName = "palette_3") {
    Write("ward.csv", content);
    return LoadPlan(folder_, "ward.csv", templateName, kToday);
  }

  fs::path folder_;
};

struct Where {
  int row;
  int column;
  std::string columnName;
  std::string says;  // a part of the problem's text
};

struct ProblemCase {
  const char* name;
  std::string plan;
  std::vector<Where> problems;
};

class PlanProblems : public PlanFileTest, public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(PlanProblems, AreFoundWithRowAndColumnInFileOrder) {
  const ProblemCase& c = GetParam();
  const Plan plan = Load(c.plan);
  ASSERT_EQ(plan.problems.size(), c.problems.size()) << [&] {
    std::string all;
    for (const PlanProblem& p : plan.problems) all += ProblemText(p) + "\n";
    return all;
  }();
  for (size_t i = 0; i < c.problems.size(); ++i) {
    SCOPED_TRACE(ProblemText(plan.problems[i]));
    EXPECT_EQ(plan.problems[i].row, c.problems[i].row);
    EXPECT_EQ(plan.problems[i].column, c.problems[i].column);
    EXPECT_EQ(plan.problems[i].columnName, c.problems[i].columnName);
    EXPECT_NE(plan.problems[i].what.find(c.problems[i].says), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanProblems,
    ::testing::Values(
        ProblemCase{"Clean", "RoomNr,SerialNr,FacilityName\n201,SN-1,Ward4\n202,,\n", {}},
        ProblemCase{"DuplicateRoom",
                    "RoomNr,SerialNr\n201,SN-1\n202,SN-2\n201,SN-3\n",
                    {{4, 1, "RoomNr", "room 201 is given twice (row 2 too)"}}},
        ProblemCase{"DuplicateSerial",
                    "SerialNr,RoomNr\nSN-1,201\nSN-1,202\n",
                    {{3, 1, "SerialNr", "serial number SN-1 is given twice (row 2 too)"}}},
        ProblemCase{"ValueRefusedByTheGate",
                    "RoomNr,SerialNr,CallButt.PhNr1\n201,SN-1,12<3\n",
                    {{2, 3, "CallButt.PhNr1", "0x3C"}}},
        ProblemCase{"RoomNumberRefusedByTheGate", "RoomNr\n20A\n", {{2, 1, "RoomNr", "0x41"}}},
        ProblemCase{"ValueTooLong",
                    "RoomNr,CancelDelay\n201,12345\n",
                    {{2, 2, "CancelDelay", "characters"}}},
        ProblemCase{"UnknownColumn",
                    "RoomNr,Colour,SerialNr\n201,red,SN-1\n",
                    {{1, 2, "Colour", "unknown column"}}},
        ProblemCase{
            "DateIsNoColumn", "RoomNr,YearIndex\n201,3\n", {{1, 2, "YearIndex", "unknown column"}}},
        ProblemCase{"MissingRoomColumn",
                    "SerialNr,FacilityName\nSN-1,Ward4\n",
                    {{1, 0, "RoomNr", "no RoomNr column"}}},
        ProblemCase{"MissingRoomValue",
                    "RoomNr,SerialNr\n201,SN-1\n,SN-2\n",
                    {{3, 1, "RoomNr", "no room number"}}},
        ProblemCase{"ColumnTwice", "RoomNr,RoomNr\n201,202\n", {{1, 2, "RoomNr", "given twice"}}},
        ProblemCase{"ValueBeyondTheHeader", "RoomNr\n201,x\n", {{2, 2, "", "beyond the header"}}},
        ProblemCase{"CharacterBeyondLatin1",
                    "RoomNr,FacilityName\n201,\xE2\x82\xAC\n",
                    {{2, 2, "FacilityName", "Latin-1"}}},
        ProblemCase{"FailsTheCheckBeforeAStore",
                    "RoomNr,CallButt.Delay\n201,.5\n202,0\n",
                    {{3, 2, "CallButt.Delay", "CallButt -- Delay"}}},
        // A delay of 0 is fine while its source has no number to dial.
        ProblemCase{"FailsTheCheckOnlyWithANumber",
                    "RoomNr,Pendant.Delay,Pendant.PhNr1\n201,0,\n202,0,44\n",
                    {{3, 3, "Pendant.PhNr1", "Pendant -- Delay"}}},
        ProblemCase{"BrokenQuoting", "RoomNr\n201\n\"202\n", {{3, 1, "", "never closed"}}},
        ProblemCase{"NoRooms", "RoomNr\n", {{0, 0, "", "no rooms"}}},
        // Several, in the order of the file whatever the order they are found.
        ProblemCase{"InFileOrder",
                    "RoomNr,Colour,CallButt.PhNr2\n201,,x\n201,,\n",
                    {{1, 2, "Colour", "unknown column"},
                     {2, 3, "CallButt.PhNr2", "0x78"},
                     {3, 1, "RoomNr", "given twice"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlanFileTest, ATemplateThatCannotBeUsedIsAProblemOfItsOwn) {
  Write("bad.json", "{\"RoomNr\": 3}");
  for (const std::string& name : {std::string("palette_9"), std::string("bad.json")}) {
    SCOPED_TRACE(name);
    const Plan plan = Load("RoomNr\n201\n", name);
    ASSERT_EQ(plan.problems.size(), 1u);
    EXPECT_EQ(plan.problems[0].row, 0);
    EXPECT_NE(ProblemText(plan.problems[0]).find("template " + name), std::string::npos)
        << ProblemText(plan.problems[0]);
  }
}

TEST_F(PlanFileTest, PlanFilesAreReadSafely) {
  Write("real.csv", "RoomNr\n201\n");
  fs::create_symlink(folder_ / "real.csv", folder_ / "link.csv");
  ASSERT_EQ(::mkfifo((folder_ / "fifo.csv").c_str(), 0600), 0);
  Write("huge.csv", "RoomNr\n" + std::string(kLargestPlanFile, '1') + "\n");
  for (const char* name : {"link.csv", "fifo.csv", "huge.csv", "missing.csv"}) {
    SCOPED_TRACE(name);
    const auto start = std::chrono::steady_clock::now();
    const Plan plan = LoadPlan(folder_, name, "palette_3", kToday);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_EQ(plan.problems.size(), 1u);
    EXPECT_EQ(plan.problems[0].row, 0);
    EXPECT_TRUE(plan.rows.empty());
  }
}

TEST_F(PlanFileTest, ARowsConfigurationIsTheTemplateWithTheRowsValuesDatedToday) {
  const Plan plan = Load(
      "RoomNr,SerialNr,FacilityName,Pendant.Light,CodeBlue.Light,CancelDelay\n"
      "201,SN-1,Ward4,R,,\n"
      "202,,,,B,.3\n");
  ASSERT_TRUE(plan.problems.empty()) << ProblemText(plan.problems.front());
  ASSERT_EQ(plan.rows.size(), 2u);

  UnitConfiguration first = TemplateValues();
  first.RoomNr = "201";
  first.SerialNr = "SN-1";
  first.FacilityName = "Ward4";
  first.Source(CallSource::Pendant).Light = "R";
  first.Source(CallSource::Pendant).LightColour = colour::LightRed;
  first.YearIndex = 13;  // 2015
  first.MonthIndex = 12;
  first.DateIndex = 31;
  EXPECT_EQ(RowConfiguration(plan, plan.rows[0], kToday), first);
  // The unit's serial number is no business of a row that gives its own.
  EXPECT_EQ(RowConfiguration(plan, plan.rows[0], kToday, std::string("UNIT-7")), first);

  UnitConfiguration second = TemplateValues();
  second.RoomNr = "202";
  second.Source(CallSource::CodeBlue).Light = "B";
  second.Source(CallSource::CodeBlue).LightColour = LightColourFor("B", Area::Green, true);
  second.CancelDelay = ".3";
  second.YearIndex = 13;
  second.MonthIndex = 12;
  second.DateIndex = 31;
  // Without the unit's serial number known, the template's stays.
  EXPECT_EQ(RowConfiguration(plan, plan.rows[1], kToday), second);
  second.SerialNr = "UNIT-7";
  EXPECT_EQ(RowConfiguration(plan, plan.rows[1], kToday, std::string("UNIT-7")), second);
}

TEST_F(PlanFileTest, APlanIsKnownByItsBytesAndItsTemplatesWhereverItLies) {
  const std::string content = "RoomNr\n201\n202\n";
  const Plan first = Load(content);
  ASSERT_EQ(first.uuid.size(), 36u);
  EXPECT_EQ(Load(content).uuid, first.uuid);

  fs::create_directories(folder_ / "elsewhere");
  std::ofstream(folder_ / "elsewhere" / "copy.csv", std::ios::binary) << content;
  EXPECT_EQ(LoadPlan(folder_, folder_ / "elsewhere" / "copy.csv", "palette_3", kToday).uuid,
            first.uuid);

  EXPECT_NE(Load(content + "203\n").uuid, first.uuid);
  UnitConfiguration other = TemplateValues();
  other.CancelDelay = ".9";
  Write("palette_4", FormatPaletteRecord(other));
  EXPECT_NE(Load(content, "palette_4").uuid, first.uuid);
}

TEST_F(PlanFileTest, ColumnsAreTheConfigurationsKeys) {
  const Field* phone = FieldOfPlanColumn("CallButt.PhNr1");
  ASSERT_NE(phone, nullptr);
  EXPECT_EQ(phone->id, SourceField(CallSource::CallButt, SourceMember::PhNr1));
  ASSERT_NE(FieldOfPlanColumn("CancelDelay"), nullptr);
  EXPECT_EQ(FieldOfPlanColumn("CancelDelay")->id, UnitField(UnitMember::CancelDelay));
  EXPECT_EQ(FieldOfPlanColumn("PhNr1"), nullptr);
  EXPECT_EQ(FieldOfPlanColumn("callbutt.phnr1"), nullptr);
  // Every field but the date has its column, and its name leads back to it.
  for (const Field& field : Fields()) {
    if (field.kind == FieldKind::DateIndex) continue;
    const Field* back = FieldOfPlanColumn(PlanColumnName(field));
    ASSERT_NE(back, nullptr) << PlanColumnName(field);
    EXPECT_EQ(back->id, field.id);
  }
}

}  // namespace
}  // namespace dialset::test
