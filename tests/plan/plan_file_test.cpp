/*
 * Writes plans and templates into a folder of the test's own, loads them with LoadPlan and checks
 * what comes out: the problems with their places, the rows, the encoding and the plan's UUID.
 * Plans that load without a problem go on to RowConfiguration, which lays a row's values over the
 * template and dates the result. Tables of cases cover the problems and the spreadsheet formats,
 * and single tests cover the limits, odd files, precedence of values, identity and column names.
 * The template has to be on disk before a plan is loaded, so the fixture writes it first.
 */
#include "plan/plan_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "model/colours.h"
#include "model/defaults.h"
#include "model/lights.h"
#include "model/value_gate.h"
#include "palettes/palette_record.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// Differs from the template's date in year, month and day, so a configuration that kept any part
// of the old date would fail the comparison.
constexpr CalendarDate kToday{2015, 12, 31};

// The template every plan here uses: a palette of the start-up values with
// the call button's numbers, a facility and a serial number of its own.
UnitConfiguration TemplateValues() {
  UnitConfiguration t = GreenAreaDefaults({2007, 5, 17});
  t.Source(CallSource::CallButt).PhNr1 = "0123456789";
  t.Source(CallSource::CallButt).Delay = ".5";
  t.FacilityName = "StMary";
  // Neither this room nor the serial number below stands in a plan here, so finding one in a row's
  // configuration shows that it came from the template.
  t.RoomNr = "999";
  t.SerialNr = "TEMPLATE";
  return t;
}

// The constructor clears the folder as well as the destructor, because a run that was cut short
// leaves its files behind and they would mix with the new ones.
class PlanFileTest : public ::testing::Test {
 protected:
  PlanFileTest() {
    // In a parameterised test the name holds a slash, as in
    // "AreFoundWithRowAndColumnInFileOrder/Clean", so the path can be two levels deep and needs
    // create_directories.
    folder_ = fs::temp_directory_path() /
              ("dialset_plan_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Write("palette_3", FormatPaletteRecord(TemplateValues()));
  }
  ~PlanFileTest() override { fs::remove_all(folder_); }

  void Write(const std::string& name, const std::string& content) {
    // Binary mode keeps CR LF and single high bytes as the case spells them. The temporary stream
    // closes at the end of the statement, so the content is on disk before a load reads it.
    std::ofstream(folder_ / name, std::ios::binary) << content;
  }
  Plan Load(const std::string& content, const std::string& templateName = "palette_3") {
    // Each call replaces the previous ward.csv, so a test may load several plans one after the
    // other.
    Write("ward.csv", content);
    return LoadPlan(folder_, "ward.csv", templateName, kToday);
  }

  fs::path folder_;
};

// Rows and columns count from 1 and the header is row 1, so the first room stands in row 2. A 0
// means there is no such place: column 0 for a column that is missing, row 0 for a problem of the
// plan as a whole.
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

// PlanFileTest is a plain fixture, so the parameter comes in through WithParamInterface and both
// kinds of test share the same folder handling.
class PlanProblems : public PlanFileTest, public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(PlanProblems, AreFoundWithRowAndColumnInFileOrder) {
  const ProblemCase& c = GetParam();
  const Plan plan = Load(c.plan);
  // The sizes must agree before the loop, which indexes both lists by the same i. The lambda runs
  // only when the assertion fails and then lists every problem found.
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
    // Only a part of the text is compared, so the wording around it may change without touching
    // the table.
    EXPECT_NE(plan.problems[i].what.find(c.problems[i].says), std::string::npos);
  }
}

// A duplicate is reported at its later place and names the first: 201 in rows 2 and 4 gives row 4
// with "row 2 too". The gate's refusals name the character's code, 0x3C for '<'. In
// FailsTheCheckOnlyWithANumber both rows have a delay of 0, but only row 3 has a number, 44, and
// the problem is placed at that number's column. In EuroInWindows1252 the byte 0x80 makes the
// whole file Windows-1252, yet 0xE9 in row 2 still passes.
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
        ProblemCase{"SemicolonPlanUnknownColumn",
                    "RoomNr;Colour;SerialNr\r\n201;red;SN-1\r\n",
                    {{1, 2, "Colour", "unknown column"}}},
        ProblemCase{"TabPlanDuplicateRoom",
                    "RoomNr\tSerialNr\n201\tSN-1\n201\tSN-2\n",
                    {{3, 1, "RoomNr", "room 201 is given twice (row 2 too)"}}},
        // UTF-8 but for one byte: refused where that byte stands, and nothing else.
        ProblemCase{"StrayByteInUtf8",
                    "RoomNr,FacilityName\n201,K\xC3\xB6ln\n202,Z\xFCrich\n",
                    {{3, 2, "", "the byte 0xFC is not UTF-8"}}},
        ProblemCase{"StrayByteAfterTheMark",
                    "\xEF\xBB\xBFRoomNr;FacilityName\r\n201;Caf\xE9\r\n",
                    {{2, 2, "", "the byte 0xE9"}}},
        // "€" from Windows-1252 is beyond Latin-1: refused in its cell.
        ProblemCase{"EuroInWindows1252",
                    "RoomNr;FacilityName\r\n201;Caf\xE9\r\n202;\x80uro\r\n",
                    {{3, 2, "FacilityName", "Latin-1"}}},
        // Several, in the order of the file whatever the order they are found.
        ProblemCase{"InFileOrder",
                    "RoomNr,Colour,CallButt.PhNr2\n201,,x\n201,,\n",
                    {{1, 2, "Colour", "unknown column"},
                     {2, 3, "CallButt.PhNr2", "0x78"},
                     {3, 1, "RoomNr", "given twice"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SpreadsheetCase {
  const char* name;
  std::string plan;  // rooms 201 and 202; 201 with a facility of its own
  // What detection finds in the bytes, which can differ from what the spreadsheet meant:
  // Windows-1252 text without a byte from 0x80 to 0x9F is reported as Latin-1.
  PlanEncoding encoding;
  std::string facility;  // room 201's, as the unit keeps it (Latin-1)
};

class SpreadsheetPlans : public PlanFileTest,
                         public ::testing::WithParamInterface<SpreadsheetCase> {};

// What spreadsheets write when told to save "CSV": each checks clean and
// room 201 stores its facility's bytes exactly.
TEST_P(SpreadsheetPlans, CheckCleanAndStoreTheFacilityByteForByte) {
  const SpreadsheetCase& c = GetParam();
  const Plan plan = Load(c.plan);
  // The message calls front() on the list, which is fine because it is evaluated only when the
  // list is not empty.
  ASSERT_TRUE(plan.problems.empty()) << ProblemText(plan.problems.front());
  EXPECT_EQ(plan.moreProblems, 0);
  EXPECT_EQ(plan.encoding, c.encoding);
  ASSERT_EQ(plan.rows.size(), 2u);
  const PlanRow* room = FindRoom(plan, "201");
  ASSERT_NE(room, nullptr);
  const UnitConfiguration green = RowConfiguration(plan, *room, kToday);
  EXPECT_EQ(green.RoomNr, "201");
  EXPECT_EQ(green.SerialNr, "SN-1");
  EXPECT_EQ(green.FacilityName, c.facility);
  EXPECT_FALSE(FirstRefusedValue(green).has_value());
  ASSERT_NE(FindRoom(plan, "202"), nullptr);
  // An empty cell does not clear the value: room 202 leaves its facility blank and gets the
  // template's.
  EXPECT_EQ(RowConfiguration(plan, *FindRoom(plan, "202"), kToday).FacilityName, "StMary");
}

// The literals are split after \xFC because a hex escape takes in every hex digit that follows,
// and the d of "Süd" would become part of it. In SemicolonsQuoted the semicolon and the comma
// inside the quotes are text, so "A;B,C" stays one value.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpreadsheetPlans,
    ::testing::Values(
        // A German spreadsheet on Windows: semicolons, CR LF, Windows-1252,
        // which is Latin-1 for every letter the unit keeps.
        SpreadsheetCase{"SemicolonsWindows1252",
                        "RoomNr;SerialNr;FacilityName\r\n201;SN-1;K\xF6ln-S\xFC"
                        "d\r\n202;;\r\n",
                        PlanEncoding::Latin1,
                        "K\xF6ln-S\xFC"
                        "d"},
        SpreadsheetCase{"SemicolonsWindows1252EAcute",
                        "RoomNr;SerialNr;FacilityName\r\n201;SN-1;Caf\xE9\r\n202;;\r\n",
                        PlanEncoding::Latin1, "Caf\xE9"},
        SpreadsheetCase{"SemicolonsQuoted",
                        "\"RoomNr\";\"SerialNr\";\"FacilityName\"\r\n\"201\";\"SN-1\";\"A;B,C\"\r\n"
                        "\"202\";\"\";\"\"\r\n",
                        PlanEncoding::Utf8, "A;B,C"},
        SpreadsheetCase{"TabsUtf8",
                        "RoomNr\tSerialNr\tFacilityName\n201\tSN-1\tZ\xC3\xBCrich\n202\t\t\n",
                        PlanEncoding::Utf8, "Z\xFCrich"},
        SpreadsheetCase{"Utf8WithMarkAndCrLf",
                        "\xEF\xBB\xBFRoomNr,SerialNr,FacilityName\r\n201,SN-1,Z\xC3\xBCrich\r\n"
                        "202,,\r\n",
                        PlanEncoding::Utf8, "Z\xFCrich"},
        SpreadsheetCase{"Utf8WithMarkSemicolons",
                        "\xEF\xBB\xBFRoomNr;SerialNr;FacilityName\r\n201;SN-1;Caf\xC3\xA9\r\n"
                        "202;;\r\n",
                        PlanEncoding::Utf8, "Caf\xE9"},
        // One of the bytes Windows-1252 leaves undefined: the unit keeps it.
        SpreadsheetCase{"Windows1252UndefinedByte",
                        "RoomNr;SerialNr;FacilityName\r\n201;SN-1;Caf\xE9\x81\r\n202;;\r\n",
                        PlanEncoding::Windows1252, "Caf\xE9\x81"}),
    [](const auto& info) { return std::string(info.param.name); });

// A hostile plan: thousands of columns without a name and rooms given
// again and again. The first problems in file order are listed, the rest
// counted.
TEST_F(PlanFileTest, ListsTheFirstProblemsInFileOrderAndCountsTheRest) {
  constexpr int kEmptyColumns = 3000;
  constexpr int kRows = 500;
  // The 3000 commas after RoomNr make 3000 nameless columns, numbered 2 to 3001, and each is a
  // problem of row 1.
  std::string plan = "RoomNr" + std::string(kEmptyColumns, ',') + "\n";
  // A broken quote at the end: found first, listed last if at all.
  for (int r = 0; r < kRows; ++r) plan += "201\n";
  plan += "\"202\n";
  const Plan checked = Load(plan);
  ASSERT_EQ(checked.problems.size(), kPlanProblemsListed);
  // 3000 columns, 499 repeats of room 201 (its first row is no duplicate) and the broken quote
  // make 3500.
  EXPECT_EQ(ProblemCount(checked), kEmptyColumns + (kRows - 1) + 1);
  EXPECT_EQ(checked.moreProblems, ProblemCount(checked) - static_cast<int>(kPlanProblemsListed));
  for (size_t i = 0; i < checked.problems.size(); ++i) {
    EXPECT_EQ(checked.problems[i].row, 1);
    // Column 1 is RoomNr, so the first problem, at i = 0, is in column 2.
    EXPECT_EQ(checked.problems[i].column, static_cast<int>(i) + 2);
  }

  // Rows first: the header is clean, the broken quote is the last.
  std::string rows = "RoomNr\n";
  // Row 2 gives room 201 for the first time and rows 3 to 301 repeat it, which with the quote in
  // row 302 makes 300 problems. With 100 of them only counted, 200 are listed, rows 3 to 202.
  for (int r = 0; r < 300; ++r) rows += "201\n";
  rows += "\"202\n";
  const Plan second = Load(rows);
  ASSERT_EQ(second.problems.size(), kPlanProblemsListed);
  EXPECT_EQ(second.moreProblems, 100);
  for (size_t i = 0; i < second.problems.size(); ++i)
    EXPECT_EQ(second.problems[i].row, static_cast<int>(i) + 3);
  EXPECT_EQ(MoreProblemsText(second.moreProblems), "and 100 more problems");
  EXPECT_EQ(MoreProblemsText(1), "and 1 more problem");
}

TEST_F(PlanFileTest, ATemplateThatCannotBeUsedIsAProblemOfItsOwn) {
  // This template exists but cannot be used, while palette_9 is never written. The plan itself is
  // clean, so the one problem expected is the template's.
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
  // A good plan on its own, so link.csv can only be refused for being a link.
  Write("real.csv", "RoomNr\n201\n");
  fs::create_symlink(folder_ / "real.csv", folder_ / "link.csv");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so the load
  // has to give up on it without waiting.
  ASSERT_EQ(::mkfifo((folder_ / "fifo.csv").c_str(), 0600), 0);
  // The header line and the last line feed put the file 8 bytes over the limit.
  Write("huge.csv", "RoomNr\n" + std::string(kLargestPlanFile, '1') + "\n");
  for (const char* name : {"link.csv", "fifo.csv", "huge.csv", "missing.csv"}) {
    SCOPED_TRACE(name);
    const auto start = std::chrono::steady_clock::now();
    const Plan plan = LoadPlan(folder_, name, "palette_3", kToday);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Each of these files gives one problem of the whole plan and no rows, so nothing of a refused
    // file can be stored.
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

  // The expected value starts from the template and changes only what the row gives, so comparing
  // whole configurations also shows that empty cells such as CodeBlue.Light left the template's
  // values alone.
  UnitConfiguration first = TemplateValues();
  first.RoomNr = "201";
  first.SerialNr = "SN-1";
  first.FacilityName = "Ward4";
  first.Source(CallSource::Pendant).Light = "R";
  // The plan gives only the letter R. The colour has to be set along with it, or the two fields
  // would disagree.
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
  // Looked up rather than written out, so the test follows the colour table for the letter and the
  // area.
  second.Source(CallSource::CodeBlue).LightColour = LightColourFor("B", Area::Green, true);
  second.CancelDelay = ".3";
  second.YearIndex = 13;
  second.MonthIndex = 12;
  second.DateIndex = 31;
  // Without the unit's serial number known, the template's stays.
  EXPECT_EQ(RowConfiguration(plan, plan.rows[1], kToday), second);
  // The serial number comes from the row first, then from the unit, then from the template. Row
  // 202 gives none, so it is "TEMPLATE" until the unit's "UNIT-7" is passed in.
  second.SerialNr = "UNIT-7";
  EXPECT_EQ(RowConfiguration(plan, plan.rows[1], kToday, std::string("UNIT-7")), second);
}

TEST_F(PlanFileTest, APlanIsKnownByItsBytesAndItsTemplatesWhereverItLies) {
  const std::string content = "RoomNr\n201\n202\n";
  const Plan first = Load(content);
  // The usual text form of a UUID: 32 hex digits and 4 hyphens.
  ASSERT_EQ(first.uuid.size(), 36u);
  // Loading the same bytes with the same template again must give the same UUID, or a plan opened
  // a second time would count as a new one.
  EXPECT_EQ(Load(content).uuid, first.uuid);

  fs::create_directories(folder_ / "elsewhere");
  std::ofstream(folder_ / "elsewhere" / "copy.csv", std::ios::binary) << content;
  // The same bytes under another name and in another folder are still the same plan.
  EXPECT_EQ(LoadPlan(folder_, folder_ / "elsewhere" / "copy.csv", "palette_3", kToday).uuid,
            first.uuid);

  EXPECT_NE(Load(content + "203\n").uuid, first.uuid);
  UnitConfiguration other = TemplateValues();
  // Only this value differs from palette_3, and the plan's bytes stay the same, so the change of
  // UUID has to come from the template.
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
  // A member of a call source needs the source's name before it, since every source has a PhNr1 of
  // its own. Upper and lower case count too, as the next check shows.
  EXPECT_EQ(FieldOfPlanColumn("PhNr1"), nullptr);
  EXPECT_EQ(FieldOfPlanColumn("callbutt.phnr1"), nullptr);
  // Every field but the date has its column, and its name leads back to it.
  for (const Field& field : Fields()) {
    // The date is set from today when a row's configuration is made, so a plan has no column for
    // it; YearIndex is reported as an unknown column.
    if (field.kind == FieldKind::DateIndex) continue;
    // Going from field to name and back also catches two fields sharing a name, since one of them
    // would then come back with the other's id.
    const Field* back = FieldOfPlanColumn(PlanColumnName(field));
    ASSERT_NE(back, nullptr) << PlanColumnName(field);
    EXPECT_EQ(back->id, field.id);
  }
}

}  // namespace
}  // namespace dialset::test
