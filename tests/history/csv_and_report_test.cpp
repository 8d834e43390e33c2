#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>

#include "history/csv_export.h"
#include "history/report.h"
#include "history_fixture.h"
#include "model/field_table.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

class ExportTest : public HistoryTest {
 protected:
  // A verified store, one stopped after 10 records, and a READ of another,
  // fresh unit that holds no site, with texts that need quoting in a CSV file.
  void ThreeEvents() {
    screen.green.FacilityName = "St\"Mary,North";
    Store();
    Attach(Options(sim::Fault::StopAfter, 10));
    screen.green.RoomNr = "305";
    Store();
    Attach(Options());
    Read();
  }

  static std::string Python() {
    return QStandardPaths::findExecutable(QStringLiteral("python3")).toStdString();
  }

  // Runs a program and gives what it printed; fails the test when it fails.
  static std::string Output(const std::string& program, const QStringList& arguments) {
    QProcess process;
    process.start(QString::fromStdString(program), arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program;
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
  }
};

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {Case{"plain", "plain"}, Case{"", ""}, Case{"a,b", "\"a,b\""},
                        Case{"say \"hi\"", "\"say \"\"hi\"\"\""},
                        Case{"two\r\nlines", "\"two\r\nlines\""}, Case{"\n", "\"\n\""}})
    EXPECT_EQ(CsvField(c.in), c.out) << c.in;
}

TEST_F(ExportTest, TheCsvFileIsOneRowAnEventForAReaderOfRfc4180) {
  const std::string python = Python();
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  ThreeEvents();
  const fs::path file = folder / "history.csv";
  { std::ofstream(file, std::ios::binary) << EventsCsv(History().Events()); }

  // Python's csv module reads the file back: a header, then one row an event
  // with as many fields as the header, in the order facility, room, serial.
  const std::string script = R"(
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f))
print(len(rows), len({len(r) for r in rows}), len(rows[0]))
print(rows[0][0], rows[0][1], rows[0][2], rows[0][10], sep='|')
for r in rows[1:]:
    print(r[0], r[1], r[2], r[6], r[10], r[12], sep='|')
)";
  const std::string out = Output(python, {QStringLiteral("-c"), QString::fromStdString(script),
                                          QString::fromStdString(file.string())});
  const size_t columns = 13 + kFieldCount - 3;
  EXPECT_EQ(out, "4 1 " + std::to_string(columns) +
                     "\n"
                     "FacilityName|RoomNr|SerialNr|Outcome\n"
                     "|||READ|read|0\n"
                     "St\"Mary,North|305|SN0042|STORE|failed|10\n"
                     "St\"Mary,North|204|SN0042|STORE|verified|24\n");
}

TEST_F(ExportTest, TheReportTellsTheSiteTheVerdictAndTheSettingsInWords) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  screen.green.Source(CallSource::CallButt).Delay = "5";
  screen.green.Source(CallSource::BedButt).Light = "B";
  screen.green.Source(CallSource::CodeBlue).Prio = "1";
  screen.green.StaffInOutSilent = "Y";
  Store();
  const auto events = History().Events();
  ASSERT_EQ(events.size(), 1u);
  const fs::path pdf = folder / "report.pdf";
  ASSERT_EQ(WriteReport(events[0], pdf), "");

  const std::string text = Output(
      "pdftotext",
      {QStringLiteral("-layout"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
  for (const char* expected :
       {"commissioning report", "StMary", "204", "SN0042",
        "Verified: the unit holds what was stored", "Version 24.2", "24 of 24",
        events[0].timeLocal.c_str(), "COM1 \u2192 /dev/",  // where the port led, arrow intact
        // settings in words
        "CALL Button", "0123456789", "5 min", "0.1 min", "blue", "green", "1 (highest)",
        "6 (lowest)", "Presence IN/OUT: Silent", "600 ms", "Technician's name", "Signature"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST_F(ExportTest, AReportThatCannotBeWrittenSaysWhy) {
  Store();
  const std::string why = WriteReport(History().Events()[0], folder / "no such folder" / "r.pdf");
  EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace dialset::test
