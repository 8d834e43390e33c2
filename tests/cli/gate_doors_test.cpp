// The doors of dialset-cli through which a configuration comes from a file:
// the JSON of `read`, a palette file, `palette N --from FILE`. Each value
// passes the gate of the keyboard's rules before anything is stored or
// written, and the unit's bytes travel as Latin-1 both ways.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonDocument>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cli/cli_arguments.h"
#include "cli/cli_program.h"
#include "history/unit_text.h"
#include "model/value_gate.h"
#include "palettes/palette_fixtures.h"
#include "palettes/palette_record.h"
#include "plan/config_file.h"
#include "plan/config_json.h"
#include "support/gate_cases.h"
#include "support/hostile_folder.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// "CallButt.PhNr1": the key path a JSON refusal names.
std::string KeyPath(FieldId id) {
  // A field without a source stands at the top level of the JSON, and its name is the whole path;
  // otherwise the source's message name comes first, joined by a dot.
  const Field& field = FieldOf(id);
  if (!field.source) return field.memberName;
  return std::string(InfoOf(*field.source).messageName) + "." + field.memberName;
}

// The object is taken by value, so the caller's stays as it was. The new value is not checked,
// which lets the tests plant wrong ones.
QJsonObject WithValue(QJsonObject json, FieldId id, const QJsonValue& value) {
  const Field& field = FieldOf(id);
  if (!field.source) {
    json.insert(QString::fromStdString(field.memberName), value);
    return json;
  }
  const QString source =
      QString::fromUtf8(InfoOf(*field.source).messageName.data(),
                        static_cast<qsizetype>(InfoOf(*field.source).messageName.size()));
  // The inner object is a copy too, so it has to be inserted again under its source after the
  // change.
  QJsonObject inner = json.value(source).toObject();
  inner.insert(QString::fromStdString(field.memberName), value);
  json.insert(source, inner);
  return json;
}

// An empty result stands for success, so a search for an expected fragment in it fails.
std::string ErrorOf(const std::variant<UnitConfiguration, std::string>& result) {
  const auto* error = std::get_if<std::string>(&result);
  return error ? *error : std::string();
}

std::string Contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  return text;
}

// Gives each test an empty folder that holds the input files and is also the folder handed to
// RunCli, where palette 5 is the file palette_5. Commands therefore run in full without touching
// other palettes.
class GateDoorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process number and the test name keep parallel runs apart; a folder left behind under
    // the same name is removed before use.
    folder_ = fs::temp_directory_path() /
              ("dialset_gate_" + std::to_string(getpid()) + "_" + info->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Put(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a command reads it. Binary mode keeps line ends unchanged.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  std::string Bytes(const std::string& name) { return test::BytesOf(folder_ / name); }

  struct Run {
    int exitCode;
    std::string out;
    std::string err;
  };
  Run Cli(std::vector<const char*> words) {
    const auto parsed = ParseArguments(static_cast<int>(words.size()), words.data());
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. For a refused
    // line the std::get below then throws, which fails the test as well.
    EXPECT_TRUE(std::holds_alternative<CliArguments>(parsed));
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Run run{RunCli(std::get<CliArguments>(parsed), folder_, out, err, false), "", ""};
    // Both outputs are read before the close, which deletes the temporary files.
    run.out = Contents(out);
    run.err = Contents(err);
    std::fclose(out);
    std::fclose(err);
    return run;
  }

  fs::path folder_;
};

TEST_F(GateDoorsTest, AJsonOrPaletteValueThatTypingCouldNotGiveIsRefusedNamingItsField) {
  const std::string before = kFilledLine;
  // Each case goes through three doors: the JSON reader called directly, then palette 5 --from
  // with a palette file and with a JSON file. Each door must name the field and the reason.
  for (const GateCase& c : GateCases()) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.because);
    // The JSON of `read`, with the one value changed.
    const QJsonObject json =
        WithValue(GreenAreaToJson(FilledGreenArea()), c.field, UnitText(c.value));
    const std::string jsonError = ErrorOf(GreenAreaFromJson(json));
    EXPECT_NE(jsonError.find("\"" + KeyPath(c.field) + "\""), std::string::npos) << jsonError;
    EXPECT_NE(jsonError.find(c.because), std::string::npos) << jsonError;

    // A palette file with the same value.
    UnitConfiguration green = FilledGreenArea();
    // TextOf gives a reference, so the value is set directly and reaches the palette file without
    // passing the gate first.
    TextOf(green, c.field) = c.value;
    Put("in.palette", FormatPaletteRecord(green));
    Put("in.json", JsonText(json));
    // palette_5 is put back for each case, so the comparison below starts from known bytes every
    // time.
    Put("palette_5", before);

    for (const char* file : {"in.palette", "in.json"}) {
      SCOPED_TRACE(file);
      const std::string path = (folder_ / file).string();
      const Run run = Cli({"palette", "5", "--from", path.c_str()});
      EXPECT_EQ(run.exitCode, kExitUsage) << run.err;
      // The two formats name a field differently: JSON by its key path, such as CallButt.PhNr1,
      // and a palette file by FieldNameInMessages.
      const std::string name =
          std::string(file) == "in.json" ? KeyPath(c.field) : FieldNameInMessages(c.field);
      EXPECT_NE(run.err.find("\"" + name + "\""), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(c.because), std::string::npos) << run.err;
      EXPECT_EQ(Bytes("palette_5"), before) << "nothing is written";
      EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << "the value stays off the terminal";
    }
  }
  // The three are in.palette, in.json and palette_5, which the cases overwrite under the same
  // names.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 3)
      << "no temporary file is left behind";
}

TEST_F(GateDoorsTest, ADateIndexOutsideItsListIsRefusedNamingIt) {
  // 13 is one past the last month, as the index runs from 0 to 12.
  const QJsonObject json =
      WithValue(GreenAreaToJson(FilledGreenArea()), UnitField(UnitMember::MonthIndex), 13);
  const std::string error = ErrorOf(GreenAreaFromJson(json));
  EXPECT_NE(error.find("\"MonthIndex\""), std::string::npos) << error;
}

TEST_F(GateDoorsTest, JsonKeepsTheUnitsBytesAsLatin1BothWays) {
  // Every byte a field takes from 0x20 up, in the fields that take it.
  UnitConfiguration green = FilledGreenArea();
  green.FacilityName = "Caf\xE9\xA0\xFF\x80\x9B!?<>^";
  // C3 A9 is one character in UTF-8 but two in Latin-1, so mixing the two encodings between
  // writing and reading would change this value.
  green.SerialNr = "\xC3\xA9\x7E\\";
  const std::string text = JsonText(GreenAreaToJson(green));
  for (unsigned char c : text) ASSERT_LT(c, 0x7F) << "the JSON text is plain ASCII";
  EXPECT_NE(text.find("Caf\\u00e9\\u00a0\\u00ff\\u0080\\u009b"), std::string::npos) << text;

  const auto back = GreenAreaFromJsonText(text);
  ASSERT_TRUE(std::holds_alternative<UnitConfiguration>(back)) << ErrorOf(back);
  for (const Field& field : Fields()) {
    if (field.kind == FieldKind::DateIndex) continue;
    EXPECT_EQ(TextOf(std::get<UnitConfiguration>(back), field.id), TextOf(green, field.id))
        << field.memberName;
  }

  // A character beyond Latin-1 would reach the unit as another one.
  const QJsonObject euro = WithValue(GreenAreaToJson(green), UnitField(UnitMember::FacilityName),
                                     QString::fromUtf8("Caf\u20ac"));
  const std::string error = ErrorOf(GreenAreaFromJson(euro));
  EXPECT_NE(error.find("\"FacilityName\""), std::string::npos) << error;
  EXPECT_NE(error.find("U+20AC"), std::string::npos) << error;
}

// A palette line is a file of the unit's bytes: raw into a file or a pipe,
// escaped on a terminal.
TEST_F(GateDoorsTest, APaletteLineIsWrittenRawToAFileAndEscapedOnATerminal) {
  UnitConfiguration green = FilledGreenArea();
  green.FacilityName = "Caf\xE9\x9B";
  const std::string line = FormatPaletteRecord(green);
  Put("palette_3", line);
  // Cli hands over a temporary file, which is no terminal, so the line comes out exactly as
  // stored.
  EXPECT_EQ(Cli({"palette", "3"}).out, line);

  int master = -1;
  int slave = -1;
  // The program writes to the slave side, which counts as a terminal, and the test reads what was
  // shown from the master side.
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::FILE* terminal = ::fdopen(slave, "w");
  ASSERT_NE(terminal, nullptr);
  const char* words[] = {"palette", "3"};
  const auto parsed = ParseArguments(2, words);
  std::FILE* err = std::tmpfile();
  // RunCli is called directly because Cli would supply plain files. The last argument is false
  // here as it is there, so the escaping depends on the output stream itself. Nothing reads the
  // master meanwhile, so the output has to fit the terminal's buffer.
  EXPECT_EQ(RunCli(std::get<CliArguments>(parsed), folder_, terminal, err, false), kExitDone);
  // Closing the slave flushes the stream and lets the read loop end: once the buffered bytes are
  // taken, read returns an error or 0, where an open slave would keep it waiting.
  std::fclose(terminal);
  std::fclose(err);
  std::string shown;
  char buffer[4096];
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
  ::close(master);
  EXPECT_NE(shown.find("\"Caf\\xE9\\x9B\""), std::string::npos) << shown;
  // The carriage return is allowed because the terminal turns a line feed into a carriage return
  // and a line feed.
  for (unsigned char c : shown) EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F));
}

TEST_F(GateDoorsTest, AFileThatIsNotARegularFileIsRefusedWithoutWaiting) {
  // A plain open of a named pipe for reading waits for a writer, and none comes here, so a loader
  // that opened it that way would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((folder_ / "fifo.json").c_str(), 0600), 0);
  const auto result = LoadConfigurationFile(folder_ / "fifo.json", {2019, 6, 30});
  EXPECT_NE(ErrorOf(result).find("not a regular file"), std::string::npos) << ErrorOf(result);
}

}  // namespace
}  // namespace dialset::test
