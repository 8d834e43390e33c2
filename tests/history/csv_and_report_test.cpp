#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>

#include "history/csv_export.h"
#include "history_fixture.h"
#include "historyreport/report.h"
#include "model/field_table.h"
#include "model/technician.h"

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

// Opened in a spreadsheet, no cell runs: every cell that starts like a formula
// or a control character reads back with the apostrophe that marks it as text,
// and phone numbers keep their leading zero or plus.
TEST_F(ExportTest, NoCellOfTheCsvFileRunsInASpreadsheet) {
  const std::string python = Python();
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  struct Case {
    std::string value, cell;  // as the history holds it, as a reader of the file finds it
  };
  const Case facilities[] = {
      {"=HYPERLINK(\"http://x\",\"a\")", "'=HYPERLINK(\"http://x\",\"a\")"},
      {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\t=1+2", "'\t=1+2"},
      {"\r=1+2", "'\r=1+2"},
      {"'quoted", "''quoted"},  // the value's own apostrophe is kept behind the mark
      {"=1+2", "'=1+2"},
      {"StMary", "StMary"},  // formula-free: unchanged
      {"a=1+2", "a=1+2"},
      {"", ""},
  };
  const Case phones[] = {
      {"0123456789", "'0123456789"},
      {"+441234567890", "'+441234567890"},
      {"123456789012", "'123456789012"},  // all its digits, not 1.23E+11
      {"*9,0123", "*9,0123"},
      {"#12", "#12"},
      {"", ""},
  };
  std::vector<StoredEvent> events;
  for (size_t n = 0; n < std::size(facilities); ++n) {
    UnitConfiguration green = screen.green;
    const std::string& phone = phones[n % std::size(phones)].value;
    green.Source(CallSource::CallButt).PhNr1 = phone;
    green.StaffINPhNr = phone;
    StoredEvent e;
    e.id = static_cast<long long>(n + 1);
    e.facility = facilities[n].value;
    e.room = "-1";
    e.event.command = DeviceCommandKind::Store;
    e.event.outcome = EventOutcome::Verified;
    e.event.sent = Packed(green);
    events.push_back(e);
  }
  const fs::path file = folder / "history.csv";
  { std::ofstream(file, std::ios::binary) << EventsCsv(events); }

  const std::string script = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f))
columns = [rows[0].index(name) for name in sys.argv[2:]]
print(json.dumps([[row[c] for c in columns] for row in rows[1:]]))
)";
  const std::string out =
      Output(python, {QStringLiteral("-c"), QString::fromStdString(script),
                      QString::fromStdString(file.string()), QStringLiteral("FacilityName"),
                      QStringLiteral("RoomNr"), QStringLiteral("CallButt PhNr1"),
                      QStringLiteral("StaffINPhNr"), QStringLiteral("Outcome")});
  const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(out)).array();
  ASSERT_EQ(rows.size(), static_cast<qsizetype>(std::size(facilities))) << out;
  for (size_t n = 0; n < std::size(facilities); ++n) {
    SCOPED_TRACE(facilities[n].value);
    const QJsonArray row = rows[static_cast<qsizetype>(n)].toArray();
    const std::string phone = phones[n % std::size(phones)].cell;
    EXPECT_EQ(row[0].toString().toStdString(), facilities[n].cell);
    EXPECT_EQ(row[1].toString().toStdString(), "'-1");
    EXPECT_EQ(row[2].toString().toStdString(), phone);
    EXPECT_EQ(row[3].toString().toStdString(), phone);
    EXPECT_EQ(row[4].toString().toStdString(), "verified");
  }
}

TEST(ReportFileName, KeepsLettersDigitsDashesAndUnderscoresOnly) {
  struct Case {
    std::string facility, room, name;
  };
  const std::string longName(300, 'A');
  for (const Case& c : {
           Case{"StMary", "204", "report-StMary-204-7.pdf"},
           Case{"../../../../../tmp/x", "204", "report-tmpx-204-7.pdf"},
           Case{"/etc/passwd", "..", "report-etcpasswd-7.pdf"},
           Case{"Ward 7 \xe9st", "3/b", "report-Ward7st-3b-7.pdf"},
           Case{"a\\b:c*d?e", "_-_", "report-abcde-_-_-7.pdf"},
           Case{"", "", "report-7.pdf"},
           Case{longName, "1", "report-" + longName.substr(0, 24) + "-1-7.pdf"},
       }) {
    SCOPED_TRACE(c.facility);
    StoredEvent e;
    e.id = 7;
    e.facility = c.facility;
    e.room = c.room;
    EXPECT_EQ(ReportFileName(e), c.name);
  }
}

TEST_F(ExportTest, TheReportTellsTheSiteTheVerdictAndTheSettingsInWords) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  screen.green.Source(CallSource::CallButt).Delay = "5";
  screen.green.Source(CallSource::BedButt).Light = "B";
  screen.green.Source(CallSource::CodeBlue).Prio = "1";
  screen.green.StaffInOutSilent = "Y";
  // The name who stored it is printed as its characters, markup and all.
  const std::string technician = "Dana <b>N\xC3\xB6wak</b> & Co";
  ASSERT_FALSE(KeepTechnicianName(folder, technician).has_value());
  Store();
  const auto events = History().Events();
  ASSERT_EQ(events.size(), 1u);
  const fs::path pdf = folder / "report.pdf";
  ASSERT_EQ(WriteReport(events[0], pdf), "");

  const std::string text = Output(
      "pdftotext",
      {QStringLiteral("-layout"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
  const std::string signedBy = "Technician's name: " + technician;
  for (const char* expected :
       {"commissioning report", "StMary", "204", "SN0042",
        "Verified: the unit holds what was stored", "Version 24.2", "24 of 24",
        events[0].timeLocal.c_str(), "COM1 \u2192 /dev/",  // where the port led, arrow intact
        // settings in words
        "CALL Button", "0123456789", "5 min", "0.1 min", "blue", "green", "1 (highest)",
        "6 (lowest)", "Presence IN/OUT: Silent", "600 ms", "Signature", signedBy.c_str()})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST_F(ExportTest, AReportThatCannotBeWrittenSaysWhy) {
  Store();
  const std::string why = WriteReport(History().Events()[0], folder / "no such folder" / "r.pdf");
  EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace dialset::test
