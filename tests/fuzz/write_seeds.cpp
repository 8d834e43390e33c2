// Writes the seed corpora of the fuzz targets: real palette lines, packed
// parameter records, and line scripts of a good device and of the usual
// faulty ones. Run by tools/fuzz.sh --write-seeds; the seeds it writes are
// kept in the repository.
#include <QJsonDocument>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "line_script.h"
#include "model/defaults.h"
#include "model/parameter_list.h"
#include "palettes/palette_fixtures.h"
#include "palettes/palette_record.h"
#include "plan/config_json.h"

namespace fs = std::filesystem;
using namespace dialset;
using namespace dialset::fuzz;

namespace {

void Write(const fs::path& dir, const std::string& name, const std::string& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << bytes;
}

const CalendarDate kInstalled{2007, 5, 17};

// --- palette lines --------------------------------------------------------

void WritePaletteSeeds(const fs::path& dir) {
  const std::string defaults = FormatPaletteRecord(GreenAreaDefaults(kInstalled));
  const std::string filled = test::kFilledLine;
  Write(dir, "defaults", defaults);
  Write(dir, "filled", filled);
  Write(dir, "filled_lf_only", filled.substr(0, filled.size() - 2) + "\n");
  Write(dir, "filled_then_more", filled + filled);
  Write(dir, "87_fields", filled.substr(0, filled.rfind(',')) + "\r\n");
  std::string badColour = filled;
  badColour.replace(badColour.find("16777215"), 8, "-1");
  Write(dir, "colour_not_a_number", badColour);
  std::string unquoted = defaults;
  for (char& c : unquoted)
    if (c == '"') c = ' ';
  Write(dir, "no_quotes", unquoted);
}

// --- JSON of dialset-cli ----------------------------------------------------

void WriteJsonSeeds(const fs::path& dir) {
  const UnitConfiguration filled = test::FilledGreenArea();
  Write(dir, "defaults", JsonText(GreenAreaToJson(GreenAreaDefaults(kInstalled))));
  Write(dir, "filled", JsonText(GreenAreaToJson(filled)));
  // The unit's bytes from 0x80 up, as escapes; then a value the gate refuses.
  UnitConfiguration latin1 = filled;
  latin1.FacilityName = "Caf\xE9\xA0\xFF\x80\x9B!?<>^";
  latin1.SerialNr = "\xC3\xA9~\\";
  Write(dir, "latin1", JsonText(GreenAreaToJson(latin1)));
  UnitConfiguration refused = filled;
  refused.Source(CallSource::CallButt).PhNr1 = std::string("12\0<>?^!", 8);
  Write(dir, "refused_phone", JsonText(GreenAreaToJson(refused)));
  // What a read of a unit gives: the Yellow Area's blanks and date texts.
  ParameterList records;
  PackParameterList(filled, records);
  Write(dir, "read_of_a_unit", JsonText(YellowAreaToJson(UnpackToYellowArea(records))));
  Write(dir, "compact_utf8",
        QJsonDocument(GreenAreaToJson(latin1)).toJson(QJsonDocument::Compact).toStdString());
}

// --- parameter records, as the unpack target reads them ---------------------

// FuzzedDataProvider's random-length strings: a backslash is doubled, and
// a backslash followed by anything else ends the string.
std::string ProviderStrings(const std::vector<std::string>& cells) {
  std::string out;
  for (const auto& cell : cells) {
    for (char c : cell) {
      out += c;
      if (c == '\\') out += '\\';
    }
    out += "\\e";
  }
  return out;
}

std::vector<std::string> Cells(const UnitConfiguration& green) {
  ParameterList list;
  PackParameterList(green, list);
  std::vector<std::string> cells;
  for (int n = 1; n <= kRecordCount; ++n) cells.push_back(list[n]);
  return cells;
}

void WriteRecordSeeds(const fs::path& dir) {
  const auto defaults = Cells(GreenAreaDefaults(kInstalled));
  const auto filled = Cells(test::FilledGreenArea());
  Write(dir, "defaults", ProviderStrings(defaults));
  Write(dir, "filled", ProviderStrings(filled));
  auto shortCells = filled;
  for (auto& cell : shortCells) cell.resize(cell.size() / 3);
  Write(dir, "short_cells", ProviderStrings(shortCells));
  auto odd = defaults;
  odd[19] = "9999 12 1.5 19 13 7 ";      // cell 20: year 19, month 13
  odd[20] = "YNYNYNYNWRGBX R Q123456Z";  // cell 21: unknown light letters
  odd[21] = " 1.2 3 . 45 6 7 8 9 YN  ";
  odd[23] = "   ROOM 1  SERIAL 2 3456";
  Write(dir, "odd_values", ProviderStrings(odd));
}

// --- line scripts for the protocol operations -----------------------------

LineStep Bytes(std::string bytes) {
  return {LineStep::Kind::Bytes, std::move(bytes), 0};
}
LineStep Wait(double seconds) {
  return {LineStep::Kind::Wait, {}, seconds};
}
LineStep AwaitSend() {
  return {LineStep::Kind::AwaitSend, {}, 0};
}
LineStep HangUp() {
  return {LineStep::Kind::HangUp, {}, 0};
}

constexpr int kLimit10 = 0;
constexpr int kLimit5 = 2;

ProtocolCase Case(Operation op, int limitIndex, std::vector<LineStep> steps) {
  ProtocolCase c;
  c.operation = op;
  c.pollTickAtStart = true;
  c.limitIndex = limitIndex;
  c.steps = std::move(steps);
  return c;
}

// Answers the PC's first `answers` sends each with a lone "!" after 5 ms.
std::vector<LineStep> ReadyAnswers(int answers, std::vector<LineStep> steps = {}) {
  for (int i = 0; i < answers; ++i)
    for (auto step : {AwaitSend(), Wait(0.005), Bytes("!")}) steps.push_back(step);
  return steps;
}

// Answers the polls at 0 s and 0.1 s each 150 ms late: the first "!" comes
// after the second poll went out.
std::vector<LineStep> SlowReadyAnswers() {
  return {AwaitSend(), AwaitSend(), Wait(0.05), Bytes("!"), Wait(0.1), Bytes("!")};
}

// After ">": the records 30 ms apart, then `last`.
std::vector<LineStep> UploadAnswer(const std::vector<std::string>& records, std::string last) {
  std::vector<LineStep> steps{AwaitSend()};
  for (const auto& record : records) {
    steps.push_back(Wait(0.03));
    steps.push_back(Bytes(record));
  }
  steps.push_back(Wait(0.03));
  if (!last.empty()) steps.push_back(Bytes(last));
  return steps;
}

void WriteProtocolSeeds(const fs::path& dir) {
  auto write = [&](const std::string& name, const ProtocolCase& c) {
    Write(dir, name, EncodeCase(c));
  };
  using Op = Operation;
  write("ready_at_once", Case(Op::WaitForReady, kLimit10, ReadyAnswers(1)));
  write("ready_silent", Case(Op::WaitForReady, kLimit5, {}));
  write("ready_after_two_marks", Case(Op::WaitForReady, kLimit10,
                                      {AwaitSend(), Wait(0.01), Bytes("!!"), Wait(0.3),
                                       Bytes("noise"), Wait(0.2), Bytes("!")}));
  // A unit slow to answer: the first "!" comes after the second poll, the
  // answer to that poll a tick later, while the PC still awaits it.
  write("ready_answers_in_flight", Case(Op::WaitForReady, kLimit10, SlowReadyAnswers()));

  const std::string dashes12(12, '-');
  write("version_good",
        Case(Op::ReadDeviceVersion, kLimit5,
             {AwaitSend(), Wait(0.02), Bytes("Version 24.2"), Wait(0.05), Bytes(dashes12)}));
  // The record and its marker read at once: the whole answer.
  write("version_glued", Case(Op::ReadDeviceVersion, kLimit5,
                              {AwaitSend(), Wait(0.02), Bytes("Version 24.2" + dashes12)}));
  // A record longer than 12: its rest comes in front of the marker.
  write("version_long_record",
        Case(Op::ReadDeviceVersion, kLimit5,
             {AwaitSend(), Wait(0.02), Bytes("Version 24.2"), Wait(0.05), Bytes(" b" + dashes12)}));
  // The first look falls inside the marker: its first dashes come with
  // the record, the rest a moment later.
  write("version_marker_split",
        Case(Op::ReadDeviceVersion, kLimit5,
             {AwaitSend(), Wait(0.02), Bytes("Version 24.2-----"), Wait(0.05), Bytes("-------")}));
  write("version_marker_then_noise",
        Case(Op::ReadDeviceVersion, kLimit5,
             {AwaitSend(), Wait(0.02), Bytes("Version 24.2"), Wait(0.05), Bytes(dashes12 + "?")}));
  write("version_marker_first",
        Case(Op::ReadDeviceVersion, kLimit5, {AwaitSend(), Wait(0.02), Bytes(dashes12)}));
  write("version_no_marker",
        Case(Op::ReadDeviceVersion, kLimit5, {AwaitSend(), Wait(0.02), Bytes("Version 24.3")}));

  const auto records = Cells(test::FilledGreenArea());
  const std::string dashes24(24, '-');
  write("upload_good", Case(Op::Upload, kLimit10, UploadAnswer(records, dashes24)));
  // The whole answer in one burst: the port holds 25 characters at a time,
  // so every read ends inside a record.
  std::string burst;
  for (const auto& record : records) burst += record;
  write("upload_one_burst",
        Case(Op::Upload, kLimit10, {AwaitSend(), Wait(0.03), Bytes(burst + dashes24)}));
  write("upload_marker_after_23",
        Case(Op::Upload, kLimit10,
             UploadAnswer(std::vector<std::string>(records.begin(), records.end() - 1), dashes24)));
  write("upload_wrong_25th", Case(Op::Upload, kLimit10, UploadAnswer(records, records[0])));
  auto hungUp = UploadAnswer(std::vector<std::string>(records.begin(), records.begin() + 10), "");
  hungUp.push_back(HangUp());
  write("upload_hang_up_after_10", Case(Op::Upload, kLimit10, hungUp));

  // A download: "!" for the poll, for "<" and after each of records 1 to 23.
  write("download_good", Case(Op::Download, kLimit5, ReadyAnswers(25)));
  write("download_stop_after_12", Case(Op::Download, kLimit5, ReadyAnswers(13)));
  auto twoMarks = ReadyAnswers(3);
  for (auto step : {AwaitSend(), Wait(0.005), Bytes("!!"), Wait(0.2), Bytes("!")})
    twoMarks.push_back(step);
  write("download_two_marks_before_3", Case(Op::Download, kLimit5, ReadyAnswers(21, twoMarks)));
  auto cablePulled = ReadyAnswers(6);
  cablePulled.push_back(Wait(0.1));
  cablePulled.push_back(HangUp());
  write("download_hang_up_after_5", Case(Op::Download, kLimit5, cablePulled));
  // The late answer to the second poll comes after the ready mark: it must
  // not be taken for the mark before record 1.
  write("download_answers_in_flight",
        Case(Op::Download, kLimit5, ReadyAnswers(24, SlowReadyAnswers())));
  // Noise in front of each "!" after a record.
  std::vector<LineStep> noisy = ReadyAnswers(2);
  for (int i = 0; i < 23; ++i)
    for (auto step : {AwaitSend(), Wait(0.005), Bytes("x"), Wait(0.005), Bytes("!")})
      noisy.push_back(step);
  write("download_noise_before_marks", Case(Op::Download, kLimit5, noisy));
  write("download_never_ready", Case(Op::Download, kLimit5, {}));
}

// --- ward plans, as spreadsheets write them and as they go wrong ----------

void WritePlanSeeds(const fs::path& dir) {
  Write(dir, "commas",
        "RoomNr,SerialNr,FacilityName,CallButt.PhNr2\r\n201,SN-1,,\r\n202,,Ward4,555\r\n");
  Write(dir, "semicolons_windows1252",
        "RoomNr;SerialNr;FacilityName\r\n201;SN-1;K\xF6ln\r\n202;;\x80uro\r\n");
  Write(dir, "tabs_utf8", "RoomNr\tFacilityName\tCancelDelay\n201\tZ\xC3\xBCrich\t.3\n");
  Write(dir, "utf8_mark_quoted",
        "\xEF\xBB\xBFRoomNr;\"FacilityName\"\r\n\"201\";\"A;\"\"B\"\"\r\nC\"\r\n");
  Write(dir, "stray_byte", "RoomNr,FacilityName\n201,K\xC3\xB6ln\n202,Z\xFCrich\n");
  Write(dir, "problems",
        "RoomNr,Colour,CallButt.Delay,Pendant.Light\n201,red,0,X\n201,,\"\n,x\n\"open");
  Write(dir, "many_columns", "RoomNr" + std::string(300, ',') + "\n1\n1\n1\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " CORPUS_DIR\n";
    return 2;
  }
  const fs::path corpus = argv[1];
  WritePaletteSeeds(corpus / "palette_record");
  WriteRecordSeeds(corpus / "unpack_records");
  WriteProtocolSeeds(corpus / "protocol");
  WriteJsonSeeds(corpus / "config_json");
  WritePlanSeeds(corpus / "plan_file");
  return 0;
}
