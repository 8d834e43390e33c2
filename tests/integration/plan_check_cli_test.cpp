// `dialset-cli plan check` run as a program: every problem with its row and
// column on stdout, exit 1 on any, 0 for a clean plan.
#include <QProcess>

#include "cli_pty_fixture.h"
#include "model/defaults.h"
#include "palettes/palette_record.h"

namespace dialset::test {
namespace {

// One plan and what the check must say about it. `printed` also settles the exit code: left empty
// it means a clean plan and exit 0, anything else means exit 1.
struct CheckCase {
  const char* name;
  std::string plan;
  std::string printed;  // stdout, every problem a line
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one CliPtyTest already derives from.
class PlanCheckCli : public CliPtyTest, public ::testing::WithParamInterface<CheckCase> {
 protected:
  PlanCheckCli() : CliPtyTest("dialset_plan_check") {}

  void SetUp() override {
    CliPtyTest::SetUp();
    UnitConfiguration t = GreenAreaDefaults({2007, 5, 17});
    t.Source(CallSource::CallButt).PhNr1 = "0123456789";
    // The name must stay the one the test passes to --template.
    WriteFile("palette_3", FormatPaletteRecord(t));
  }
};

// Rows count from the header as row 1. In DuplicateRoom the second 201 is on the third line, so
// the problem stands at row 3 and points back to row 2.
TEST_P(PlanCheckCli, PrintsEveryProblemWithItsRowAndColumn) {
  const CheckCase& c = GetParam();
  WriteFile("ward.csv", c.plan);
  const CliResult r = Run({"plan", "check", "ward.csv", "--template", "palette_3"});
  ASSERT_TRUE(r.finished) << Describe(r);
  // The whole of stdout is compared, so an extra problem, a missing one or a changed order fails
  // too.
  EXPECT_EQ(r.out, c.printed) << Describe(r);
  EXPECT_EQ(r.exitCode, c.printed.empty() ? 0 : 1) << Describe(r);
}

// The lambda turns each case's name into the end of its test's name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanCheckCli,
    ::testing::Values(
        CheckCase{"Clean", "RoomNr,SerialNr\r\n201,SN-1\r\n202,\r\n", ""},
        CheckCase{"DuplicateRoom", "RoomNr,SerialNr\r\n201,SN-1\r\n201,SN-2\r\n",
                  "ward.csv: row 3, column 1 (RoomNr): room 201 is given twice (row 2 too)\n"},
        CheckCase{"ValueRefusedByTheGate", "RoomNr,CancelPhNr\r\n201,9x\r\n",
                  "ward.csv: row 2, column 2 (CancelPhNr): \"CancelPhNr\" holds the character "
                  "0x78, which the field does not take (it takes 0 to 9, A to D, a to d, F, *, # "
                  "and \",\")\n"},
        CheckCase{"UnknownColumn", "RoomNr,Colour\r\n201,red\r\n",
                  "ward.csv: row 1, column 2 (Colour): unknown column: RoomNr, SerialNr or a key "
                  "of the configuration JSON (e.g. FacilityName, CallButt.PhNr1)\n"},
        CheckCase{"MissingRoomColumn", "SerialNr\r\nSN-1\r\n",
                  "ward.csv: row 1, column RoomNr: no RoomNr column: every row needs a room\n"},
        CheckCase{"MissingRoomValue", "RoomNr,SerialNr\r\n201,SN-1\r\n,SN-2\r\n",
                  "ward.csv: row 3, column 1 (RoomNr): no room number\n"},
        // A value that would print a terminal's command is escaped.
        CheckCase{"UnknownColumnEscaped", "RoomNr,\x1B]0;x\x07\r\n201,1\r\n",
                  "ward.csv: row 1, column 2 (\\x1B]0;x\\x07): unknown column: RoomNr, SerialNr "
                  "or a key of the configuration JSON (e.g. FacilityName, CallButt.PhNr1)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

class PlanArguments : public CliPtyTest {
 protected:
  PlanArguments() : CliPtyTest("dialset_plan_args") {}
};

TEST_F(PlanArguments, AreCheckedBeforeAnythingIsRead) {
  // Each list breaks one rule of the command line: a plan without its template, `plan` without a
  // subcommand, a plan together with a unit file, --room or --template without a plan, or `read`
  // given a plan. ward.csv is not yet written while these run.
  const QStringList wrong[] = {
      {"plan", "check", "ward.csv"},
      {"plan", "ward.csv", "--template", "palette_3"},
      {"store", "--port", "COM1", "--plan", "ward.csv"},
      {"store", "--port", "COM1", "--plan", "ward.csv", "--template", "palette_3", "x.json"},
      {"store", "--port", "COM1", "x.json", "--room", "201"},
      {"store", "--port", "COM1", "x.json", "--template", "palette_3"},
      {"read", "--port", "COM1", "--plan", "ward.csv", "--template", "palette_3"},
  };
  for (const QStringList& arguments : wrong) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const CliResult r = Run(arguments);
    // A run that hangs ends the whole test here, not just its own list.
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 2) << Describe(r);
    EXPECT_EQ(r.out, "");
  }
  // A plan with problems stores nothing: no port is opened.
  WriteFile("ward.csv", "RoomNr\r\n201\r\n201\r\n");
  const CliResult r = Run(
      {"store", "--port", "COM1", "--plan", "ward.csv", "--template", "palette_3", "--each-unit"});
  // The same duplicate room that `plan check` prints on stdout with exit 1 is a refusal for
  // `store`: exit 2, with the problem on stderr.
  EXPECT_EQ(r.exitCode, 2) << Describe(r);
  EXPECT_NE(r.err.find("ward.csv: row 3, column 1 (RoomNr): room 201 is given twice"),
            std::string::npos)
      << Describe(r);
  // The history keeps the events of stores, so its absence shows that the run stopped before it
  // began one.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "dialset-history.sqlite"));
}

}  // namespace
}  // namespace dialset::test
