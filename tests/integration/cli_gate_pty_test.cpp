// dialset-cli's doors for values from files, run as a script runs it against
// dialsim over a pseudo-terminal: refused values never reach the unit, the
// unit's bytes travel exactly (Latin-1) through JSON and back, and the
// unit's bytes never reach the terminal raw.
#include <QJsonDocument>
#include <QProcess>
#include <fstream>

#include "cli_pty_fixture.h"
#include "model/defaults.h"
#include "model/key_filters.h"
#include "model/parameter_list.h"
#include "model/value_gate.h"
#include "palettes/palette_fixtures.h"
#include "palettes/palette_record.h"
#include "plan/config_json.h"
#include "support/gate_cases.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// Every byte of a text is printable ASCII or a line end.
bool PlainText(const std::string& text) {
  for (unsigned char c : text)
    if (c != '\n' && (c < 0x20 || c >= 0x7F)) return false;
  return true;
}

class CliGatePtyTest : public CliPtyTest {
 protected:
  CliGatePtyTest() : CliPtyTest("dialset_cli_gate") {}
};

std::string KeyPath(FieldId id) {
  const Field& field = FieldOf(id);
  if (!field.source) return field.memberName;
  return std::string(InfoOf(*field.source).messageName) + "." + field.memberName;
}

TEST_F(CliGatePtyTest, ARefusedValueInAJsonOrPaletteFileNeverReachesTheUnit) {
  const ParameterList before = Packed(GreenAreaDefaults({2007, 5, 17}));
  SeedUnit(before);
  StartDialsim();

  for (const GateCase& c : GateCases()) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.because);
    UnitConfiguration green = FilledGreenArea();
    TextOf(green, c.field) = c.value;
    // The JSON as a program other than DialSet might write it: the value
    // with its own escapes (a NUL as \u0000).
    WriteFile("ward.json", JsonText(GreenAreaToJson(green)));
    WriteFile("ward.palette", FormatPaletteRecord(green));
    for (const auto& [file, name] : {std::pair{"ward.json", KeyPath(c.field)},
                                     std::pair{"ward.palette", FieldNameInMessages(c.field)}}) {
      SCOPED_TRACE(file);
      const CliResult store = Run({"store", "--port", "COM1", file});
      ASSERT_TRUE(store.finished);
      EXPECT_EQ(store.exitCode, 2) << Describe(store);
      EXPECT_NE(store.err.find("\"" + name + "\""), std::string::npos) << store.err;
      EXPECT_NE(store.err.find(c.because), std::string::npos) << store.err;
      EXPECT_TRUE(PlainText(store.err)) << store.err;
    }
  }
  // Not one byte went to the unit, not even a poll, and it holds what it held.
  EXPECT_EQ(dialsim_->Received(), "");
  const ParameterList held = HeldRecords();
  for (int n = 1; n <= kRecordCount; ++n) EXPECT_EQ(held[n], before[n]) << "record " << n;
}

// Every byte from 0x20 to 0xFF that some field's filter takes, in the
// fields that take it, goes read -> JSON -> store and back exactly.
std::vector<UnitConfiguration> EveryAllowedByte() {
  std::string free;  // what the facility name and the serial number take
  for (int c = 0x20; c <= 0xFF; ++c)
    if (TextAccepted(KeyFilter::NoBlankKeys, std::string(1, static_cast<char>(c))))
      free += static_cast<char>(c);
  std::vector<UnitConfiguration> rounds;
  for (size_t at = 0; at < free.size(); at += 24 + 14) {
    UnitConfiguration green = FilledGreenArea();
    green.FacilityName = free.substr(at, 24);
    green.SerialNr = at + 24 < free.size() ? free.substr(at + 24, 14) : "";
    rounds.push_back(green);
  }
  // The typed fields' own alphabets, in the first round.
  UnitConfiguration& first = rounds.front();
  first.Source(CallSource::CallButt).PhNr1 = "0123456789ABCDabcdF*#,";
  first.Source(CallSource::BedButt).PhNr2 = ",*#F";
  first.Source(CallSource::CallButt).Delay = ".5";
  first.Source(CallSource::BedButt).Delay = "5.";
  first.FlashDelay = "1.5";
  first.PauseDelay = "0987";
  first.RoomNr = "0123456789";
  return rounds;
}

TEST_F(CliGatePtyTest, JsonKeepsEveryByteAFieldTakesFromTheUnitAndBack) {
  const std::vector<UnitConfiguration> rounds = EveryAllowedByte();
  ASSERT_GE(rounds.size(), 5u);
  const ParameterList other = Packed(GreenAreaDefaults({2007, 5, 17}));
  for (size_t r = 0; r < rounds.size(); ++r) {
    SCOPED_TRACE("round " + std::to_string(r));
    ASSERT_FALSE(FirstRefusedValue(rounds[r]).has_value());
    const ParameterList held = Packed(rounds[r]);

    // The unit holds these bytes: read them as JSON, a file of plain ASCII
    // that verifies against the unit it came from.
    dialsim_->Stop();
    SeedUnit(held);
    StartDialsim();
    const CliResult read = Run({"read", "--port", "COM1", "-o", "unit.json"});
    ASSERT_EQ(read.exitCode, 0) << Describe(read);
    EXPECT_TRUE(PlainText(ReadFile("unit.json")));
    const CliResult verify = Run({"verify", "--port", "COM1", "unit.json"});
    EXPECT_EQ(verify.exitCode, 0) << Describe(verify);

    // A unit holding something else gets exactly those bytes back from the file.
    dialsim_->Stop();
    SeedUnit(other);
    StartDialsim();
    const CliResult store = Run({"store", "--port", "COM1", "unit.json"});
    ASSERT_EQ(store.exitCode, 0) << Describe(store);
    EXPECT_NE(store.err.find("VERIFY SUCEEDED"), std::string::npos) << store.err;
    const ParameterList stored = HeldRecords();
    for (int n = 1; n <= kRecordCount; ++n) EXPECT_EQ(stored[n], held[n]) << "record " << n;
  }
}

TEST_F(CliGatePtyTest, AUnitsBytesNeverReachTheTerminalRaw) {
  // A unit that holds a terminal's commands: a title change, a C1 CSI.
  ParameterList records = Packed(FilledGreenArea());
  records[23] =
      "\x1B]0;owned\x07Ward\x9B"
      "2J";
  records[23].resize(kRecordLength, ' ');
  SeedUnit(records);
  StartDialsim();

  // The records format escapes whatever stdout is (here a pipe): one line a
  // record, each reading back to its 24 bytes.
  const CliResult asRecords = Run({"read", "--port", "COM1", "--format", "records"});
  ASSERT_EQ(asRecords.exitCode, 0) << Describe(asRecords);
  EXPECT_TRUE(PlainText(asRecords.out)) << asRecords.out;
  EXPECT_NE(asRecords.out.find("\n\\x1B]0;owned\\x07Ward\\x9B2J       \n"), std::string::npos)
      << asRecords.out;
  EXPECT_EQ(std::count(asRecords.out.begin(), asRecords.out.end(), '\n'), kRecordCount);

  // JSON keeps its own escapes.
  const CliResult asJson = Run({"read", "--port", "COM1"});
  ASSERT_EQ(asJson.exitCode, 0) << Describe(asJson);
  EXPECT_TRUE(PlainText(asJson.out)) << asJson.out;
  EXPECT_NE(asJson.out.find("\\u001b]0;owned\\u0007Ward\\u009b2J"), std::string::npos)
      << asJson.out;

  // Verify prints the unit's value escaped.
  WriteFile("other.json", JsonText(GreenAreaToJson(FilledGreenArea())));
  const CliResult verify = Run({"verify", "--port", "COM1", "other.json"});
  EXPECT_EQ(verify.exitCode, 1) << Describe(verify);
  EXPECT_NE(verify.out.find("FacilityName: unit \"\\x1B]0;owned\\x07Ward\\x9B2J\""),
            std::string::npos)
      << verify.out;
  EXPECT_TRUE(PlainText(verify.out)) << verify.out;

  // No palette of a value that typing could not give; the refusal is escaped too.
  const CliResult asPalette = Run({"read", "--port", "COM1", "--format", "palette"});
  EXPECT_EQ(asPalette.exitCode, 1) << Describe(asPalette);
  EXPECT_NE(asPalette.err.find("\"FacilityName\" holds the character 0x1B"), std::string::npos)
      << asPalette.err;
  EXPECT_TRUE(asPalette.out.empty()) << asPalette.out;

  for (const CliResult* run : {&asRecords, &asJson, &verify, &asPalette})
    EXPECT_TRUE(PlainText(run->err)) << run->err;
}

}  // namespace
}  // namespace dialset::test
