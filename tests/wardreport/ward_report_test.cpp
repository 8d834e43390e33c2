// The ward report as the facility gets it: the PDF read back by pdftotext,
// the CSV read back by Python's csv module.
#include "wardreport/ward_report.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "commands/records_digest.h"
#include "history/history_store.h"
#include "model/defaults.h"
#include "model/parameter_list.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// Runs a helper program to its end and gives back what it printed. It returns a value, so it can
// only use EXPECT checks: when the program does not start, runs past two minutes or exits
// non-zero, the test is marked failed but goes on with whatever text was read. Callers therefore
// check the size of what they parse before indexing into it.
std::string Output(const std::string& program, const QStringList& arguments) {
  QProcess process;
  process.start(QString::fromStdString(program), arguments);
  EXPECT_TRUE(process.waitForFinished(120000)) << program;
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput().toStdString();
}

// Looks the program up on the PATH, so that a machine without it skips a test instead of failing
// it.
bool Has(const char* program) {
  return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// The pages of a PDF as pdftotext reads them.
std::vector<std::string> Pages(const fs::path& pdf) {
  // The last argument "-" sends the text to standard output, where Output picks it up; -layout
  // keeps the cells of a table row on one line.
  const std::string text = Output(
      "pdftotext",
      {QStringLiteral("-layout"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
  std::vector<std::string> pages;
  std::stringstream in(text);
  // pdftotext ends a page with a form feed, so "a\fb\f" splits into "a" and "b". A page without
  // any text at all would be dropped here and shift the numbers of the pages after it.
  for (std::string page; std::getline(in, page, '\f');)
    if (!page.empty()) pages.push_back(page);
  return pages;
}

// Each test gets its own fixture object and with it an empty temporary folder, which holds both
// the history behind the verified room and the files the test writes.
class WardReportTest : public ::testing::Test {
 protected:
  // A verified STORE of `room`, kept by a real history as the window keeps it.
  StoredEvent VerifiedStore(const std::string& room, const std::string& serial) {
    UnitConfiguration unit = GreenAreaDefaults({2026, 12, 14});
    unit.FacilityName = "StMary";
    unit.RoomNr = room;
    unit.SerialNr = serial;
    // This phone number is looked for in the PDF later, as proof that the settings come from the
    // stored records: nothing else in the report carries it.
    unit.Source(CallSource::CallButt).PhNr1 = "0123456789";
    ParameterList list;
    PackParameterList(unit, list);
    DeviceEvent event;
    event.command = DeviceCommandKind::Store;
    event.endedAt = std::chrono::system_clock::now();
    event.port = 1;
    event.unitVersion = "Version 24.2";
    // Records are numbered from 1 in the parameter list but from 0 in the event, so record 1 lands
    // in sent[0] and record 24 in sent[23].
    for (int record = 1; record <= 24; ++record) event.sent.push_back(list[record]);
    // What was read back equals what was sent, as fits a verified outcome. The digest tests
    // compute their expected value from these received records.
    event.received = event.sent;
    event.sentCount = 24;
    event.outcome = EventOutcome::Verified;
    // Going through the history gives the event its uuid, which the CSV test expects to find in
    // the room's row. A test that calls FourRooms repeatedly adds further events to the same
    // folder, but they are all of room 201 with the same settings, so whichever comes first will
    // do.
    HistoryStore history(folder_.path().toStdString());
    history.Record(event);
    const auto events = history.Events();
    EXPECT_FALSE(events.empty()) << history.Problem();
    // EXPECT does not stop the function, so an empty list must not reach front(); the default
    // event lets the test end with the failure already reported.
    return events.empty() ? StoredEvent{} : events.front();
  }

  // Four rooms, one in each state; texts that would be markup if taken so.
  WardReport FourRooms() {
    // Tests rely on the order of the rooms: rooms[0] is verified, [1] failed, [2] skipped and [3]
    // waiting. In the CSV each sits one row further down, below the header. The values are given
    // by position, so a field added in the middle of WardReportRoom would shift them.
    WardReport report;
    report.planName = "Ward 7 <north>";
    report.facility = "StMary";
    report.technician = "Ada O'Neil";
    report.written = "2026-12-14 08:00";
    WardReportRoom verified{1,
                            "201",
                            "SN-201",
                            RowState::Verified,
                            "",
                            "2026-12-14 07:41",
                            "Version 24.2",
                            "Ada O'Neil",
                            VerifiedStore("201", "SN-201"),
                            "ward-laptop",
                            ""};
    // The reason has leading blanks and runs of blanks inside, and the store is left empty because
    // nothing was verified.
    WardReportRoom failed{2,
                          "202",
                          "SN-202",
                          RowState::Failed,
                          "  FAILURE  in :    RoomNr",
                          "2026-12-14 07:45",
                          "Version 24.2",
                          "Ada O'Neil",
                          {},
                          "ward-laptop",
                          ""};
    WardReportRoom skipped{3,  "<b>203</b>", "SN-203", RowState::Skipped, "", "", "", "",
                           {}, "",           ""};
    // The room's name holds the single byte E4, Latin-1 for a-umlaut; the outputs are expected to
    // show it as the two UTF-8 bytes C3 A4.
    WardReportRoom waiting{4, "Zi\xe4", "SN-204", RowState::Waiting, "", "", "", "", {}, "", ""};
    report.rooms = {verified, failed, skipped, waiting};
    return report;
  }

  fs::path Folder() const { return folder_.path().toStdString(); }

  // Deletes the folder and everything in it when the fixture object goes, after each test.
  QTemporaryDir folder_;
};

TEST_F(WardReportTest, TheSummaryNamesEveryRoomSerialNumberAndVerdictOnItsFirstPage) {
  if (!Has("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const WardReport report = FourRooms();
  const fs::path pdf = Folder() / "ward.pdf";
  // The writers return the text of a problem, so an empty string means the file was written.
  ASSERT_EQ(WriteWardReportPdf(report, pdf), "");
  const auto pages = Pages(pdf);
  ASSERT_GE(pages.size(), 2u) << "the summary, then the verified room's report";
  // Only the first page is searched, so all four rooms have to fit on it.
  const std::string& summary = pages[0];
  for (const char* expected :
       {"ward report", "Ward 7 <north>", "StMary", "1 of 4", "201", "SN-201", "verified", "202",
        "SN-202", "failed: FAILURE in", "RoomNr", "<b>203</b>", "SN-203", "skipped", "Zi\u00e4",
        "SN-204", "waiting", "2026-12-14 07:41", "Version 24.2"}) {
    // pdftotext -layout may put runs of blanks where the page has one.
    std::string squeezed;
    // Drops a blank that follows a blank, so "SN-201    verified" becomes "SN-201 verified". Line
    // ends stay, so an expected text of several words must stand on one line of the page; that is
    // why the failure's reason is looked for in two pieces.
    for (char c : summary)
      if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed += c;
    EXPECT_NE(squeezed.find(expected), std::string::npos) << expected << "\n" << summary;
  }
  // The verified room's own commissioning report follows, and only its.
  std::string rest;
  // The summary is left out on purpose: it names SN-202 itself, and the check that the failed room
  // has no report would otherwise never hold.
  for (size_t p = 1; p < pages.size(); ++p) rest += pages[p];
  EXPECT_NE(rest.find("commissioning report"), std::string::npos) << rest;
  EXPECT_NE(rest.find("0123456789"), std::string::npos) << "its settings in words";
  EXPECT_EQ(rest.find("SN-202"), std::string::npos) << "a failed room has no report of its own";
}

TEST_F(WardReportTest, EveryPageCarriesTheTechnicianItsNumberAndTheSignatureLines) {
  if (!Has("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  struct Case {
    const char* what;
    std::string technician;
    int extraRooms;  // waiting rooms added, so that the summary runs over pages
    const char* expected;
  };
  // The 86 extra rooms and the four of FourRooms make ninety. With no technician kept, a line of
  // underscores is expected where the name would stand.
  for (const Case& c : {Case{"a short plan", "Ada O'Neil", 0, "Technician: Ada O'Neil"},
                        Case{"a plan of ninety rooms", "J\u00fcrgen M\u00fcller", 86,
                             "Technician: J\u00fcrgen M\u00fcller"},
                        Case{"nobody's name kept", "", 0, "Technician: ____"}}) {
    SCOPED_TRACE(c.what);
    WardReport report = FourRooms();
    // Only the report's technician changes; the rooms still name Ada O'Neil. The expected texts
    // therefore include "Technician: ", so that a name in a table row does not satisfy the check.
    report.technician = c.technician;
    for (int n = 0; n < c.extraRooms; ++n)
      report.rooms.push_back({5 + n,
                              std::to_string(300 + n),
                              "SN-" + std::to_string(300 + n),
                              RowState::Waiting,
                              "",
                              "",
                              "",
                              "",
                              {},
                              "",
                              ""});
    const fs::path pdf = Folder() / "ward.pdf";
    ASSERT_EQ(WriteWardReportPdf(report, pdf), "");
    const auto pages = Pages(pdf);
    ASSERT_FALSE(pages.empty());
    // At least two pages of summary and one for the verified room's own report make three.
    if (c.extraRooms > 0) {
      EXPECT_GE(pages.size(), 3u) << "the summary runs over two pages";
    }
    std::string all;
    for (size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      // The total is the count of pages found in the whole PDF, so the numbering has to run on
      // from the summary into the room's report rather than start again.
      const std::string number =
          "page " + std::to_string(p + 1) + " of " + std::to_string(pages.size());
      EXPECT_NE(pages[p].find(number), std::string::npos) << pages[p];
      EXPECT_NE(pages[p].find(c.expected), std::string::npos) << pages[p];
      EXPECT_NE(pages[p].find("Technician's signature"), std::string::npos);
      EXPECT_NE(pages[p].find("Facility's signature"), std::string::npos);
      all += pages[p];
    }
    // No row lost where the summary breaks across pages.
    for (const auto& room : report.rooms)
      EXPECT_NE(all.find(room.serial), std::string::npos) << room.serial;
  }
}

TEST_F(WardReportTest, TheCsvIsOneRowARoomAndNoCellRunsInASpreadsheet) {
  const std::string python =
      QStandardPaths::findExecutable(QStringLiteral("python3")).toStdString();
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  WardReport report = FourRooms();
  // Quotes and a comma in one cell: unless the writer quotes the cell and doubles the quotes
  // inside, the reader would split it or change its text.
  report.rooms[1].reason = "said \"no\", twice";
  // A leading "=" or "@" can make a spreadsheet take a cell as a formula; the cells are expected
  // back with an apostrophe in front.
  report.rooms[2].room = "=1+2";
  report.rooms[3].technician = "@SUM(A1)";
  const fs::path file = Folder() / "ward.csv";
  ASSERT_EQ(WriteWardReportCsv(report, file), "");

  // newline='' leaves line ends to the csv module, and json.dumps writes non-ASCII letters as
  // escapes, so the result does not depend on the encoding of Python's standard output.
  const std::string script = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f))
print(json.dumps(rows))
)";
  const std::string out = Output(python, {QStringLiteral("-c"), QString::fromStdString(script),
                                          QString::fromStdString(file.string())});
  const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(out)).array();
  // A header and four rooms. Output that is no JSON parses to an empty array and stops the test
  // here, before any cell is read.
  ASSERT_EQ(rows.size(), 5) << out;
  const auto cell = [&rows](int row, int column) {
    return rows[row].toArray()[column].toString().toStdString();
  };
  EXPECT_EQ(cell(0, 1), "RoomNr");
  EXPECT_EQ(cell(0, 3), "State");
  // Each room's row must be as wide as the header, or its cells would stand under the wrong names.
  for (int r = 1; r < 5; ++r) EXPECT_EQ(rows[r].toArray().size(), rows[0].toArray().size());
  EXPECT_EQ(cell(1, 1), "'201") << "a room number marked as text";
  EXPECT_EQ(cell(1, 3), "verified");
  EXPECT_EQ(cell(1, 8), report.rooms[0].store->uuid) << "the event that proves it";
  // Without this, the comparison above would also pass if the event and the cell both had an empty
  // uuid.
  EXPECT_FALSE(cell(1, 8).empty());
  EXPECT_EQ(cell(2, 3), "failed");
  EXPECT_EQ(cell(2, 4), "said \"no\", twice");
  EXPECT_EQ(cell(3, 1), "'=1+2");
  EXPECT_EQ(cell(3, 3), "skipped");
  EXPECT_EQ(cell(4, 1), "Zi\u00e4") << "the unit's Latin-1 as UTF-8";
  EXPECT_EQ(cell(4, 7), "'@SUM(A1)");
}

// What a spreadsheet shows of each cell: Python's csv module reads the file
// as UTF-8 (strictly: a byte that is no UTF-8 fails the read).
std::string CsvAsJson(const fs::path& file) {
  // Does not handle a missing python3; the tests that call this skip themselves first.
  const std::string python =
      QStandardPaths::findExecutable(QStringLiteral("python3")).toStdString();
  const std::string script = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8', errors='strict') as f:
    rows = list(csv.reader(f))
print(json.dumps(rows))
)";
  // A byte that is not UTF-8 makes Python exit non-zero, which Output reports as a failure; the
  // empty text it then returns also fails the caller's row count.
  return Output(python, {QStringLiteral("-c"), QString::fromStdString(script),
                         QString::fromStdString(file.string())});
}

TEST_F(WardReportTest, TheCsvIsUtf8ThroughoutAndKeepsLeadingZeros) {
  if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
    GTEST_SKIP() << "python3 is not installed";
  struct Case {
    const char* what;
    std::string room, serial, reason;  // as the plan's state keeps them: single bytes
    std::string roomCell, serialCell, whyCell;
  };
  // Cells of digits alone get an apostrophe, so "0204" keeps its zero, and so do those starting
  // with "=" or "-". "SN-205" and "A-7" start with a letter and stay as they are, as does an empty
  // reason.
  const Case cases[] = {
      {"leading zeros", "0204", "0042", "", "'0204", "'0042", ""},
      {"a why with an accent", "205", "SN-205", "refus\xe9 par l'unit\xe9", "'205", "SN-205",
       "refus\u00e9 par l'unit\u00e9"},
      {"letters first", "Zi\xe4", "A-7", "", "Zi\u00e4", "A-7", ""},
      {"a formula stays text", "=1+2", "-5", "=cmd", "'=1+2", "'-5", "'=cmd"},
  };
  WardReport report = FourRooms();
  report.rooms.clear();
  int row = 0;
  for (const Case& c : cases)
    report.rooms.push_back(
        {++row, c.room, c.serial, RowState::Failed, c.reason, "", "", "", {}, "", ""});
  const fs::path file = Folder() / "ward.csv";
  ASSERT_EQ(WriteWardReportCsv(report, file), "");
  const QJsonArray rows =
      QJsonDocument::fromJson(QByteArray::fromStdString(CsvAsJson(file))).array();
  // One row more than there are cases, for the header; case n is therefore in row n + 1.
  ASSERT_EQ(rows.size(), static_cast<int>(std::size(cases)) + 1);
  for (size_t n = 0; n < std::size(cases); ++n) {
    SCOPED_TRACE(cases[n].what);
    const QJsonArray cells = rows[static_cast<int>(n) + 1].toArray();
    EXPECT_EQ(cells[1].toString().toStdString(), cases[n].roomCell);
    EXPECT_EQ(cells[2].toString().toStdString(), cases[n].serialCell);
    EXPECT_EQ(cells[4].toString().toStdString(), cases[n].whyCell);
  }
}

TEST_F(WardReportTest, TheCsvNamesWhoStoredEachRoomAndTheDigestOfItsUnit) {
  if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
    GTEST_SKIP() << "python3 is not installed";
  WardReport report = FourRooms();
  report.rooms[0].sentBy = "tech_north";
  const fs::path file = Folder() / "ward.csv";
  ASSERT_EQ(WriteWardReportCsv(report, file), "");
  const QJsonArray rows =
      QJsonDocument::fromJson(QByteArray::fromStdString(CsvAsJson(file))).array();
  ASSERT_EQ(rows.size(), 5);
  const QJsonArray header = rows[0].toArray();
  // Finds a column by its heading, so these checks hold when columns move. An unknown name fails
  // the test and gives column 0, which keeps the lookup that follows within the row.
  const auto column = [&header](const char* name) {
    for (int c = 0; c < header.size(); ++c)
      if (header[c].toString() == QLatin1String(name)) return c;
    ADD_FAILURE() << "no column " << name;
    return 0;
  };
  const QJsonArray verified = rows[1].toArray();
  EXPECT_EQ(verified[column("PC")].toString(), "ward-laptop");
  EXPECT_EQ(verified[column("Sent by")].toString(), "tech_north");
  const std::string digest = RecordsDigest(report.rooms[0].store->event.received);
  // An empty digest would match an empty cell and prove nothing.
  ASSERT_FALSE(digest.empty());
  EXPECT_EQ(verified[column("Digest")].toString().toStdString(), digest);
  EXPECT_EQ(rows[2].toArray()[column("Digest")].toString(), "") << "a failed room proves nothing";
}

TEST_F(WardReportTest, TheSummaryPrintsTheDigestOfEachVerifiedUnitAndWhoSentIt) {
  if (!Has("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  WardReport report = FourRooms();
  report.rooms[0].sentBy = "tech_north";
  const fs::path pdf = Folder() / "ward.pdf";
  ASSERT_EQ(WriteWardReportPdf(report, pdf), "");
  const auto pages = Pages(pdf);
  ASSERT_GE(pages.size(), 2u);
  const std::string digest = RecordsDigest(report.rooms[0].store->event.received);
  // Fixes the length of the digest at 19 characters; the search below finds it only if the page
  // prints it unbroken and uncut.
  ASSERT_EQ(digest.size(), 19u);
  EXPECT_NE(pages[0].find(digest), std::string::npos) << "in the summary, whole\n" << pages[0];
  EXPECT_NE(pages[0].find("tech_north"), std::string::npos) << pages[0];
  std::string rest;
  // The digest must appear a second time after the summary, so that the room's own report can be
  // matched with its row.
  for (size_t p = 1; p < pages.size(); ++p) rest += pages[p];
  EXPECT_NE(rest.find(digest), std::string::npos) << "in the room's own report\n" << rest;
}

TEST_F(WardReportTest, AReportThatCannotBeWrittenSaysWhyAndLeavesWhatWasThere) {
  const WardReport report = FourRooms();
  // The parent folder was never made, so neither file can be created; both writers must answer
  // with a text and not with the empty string of success.
  EXPECT_NE(WriteWardReportPdf(report, Folder() / "no such folder" / "w.pdf"), "");
  EXPECT_NE(WriteWardReportCsv(report, Folder() / "no such folder" / "w.csv"), "");
}

TEST(WardReportFileName, KeepsLettersDigitsDashesAndUnderscoresOnly) {
  struct Case {
    std::string plan, name;
  };
  // Dots, slashes and blanks are dropped, so a plan name cannot lead the file into another folder.
  // A name of 100 letters is cut to 40, and an empty one loses the dash before it too, giving
  // "ward-report.pdf".
  for (const Case& c :
       {Case{"ward7", "ward-report-ward7.pdf"},
        Case{"../../etc/passwd", "ward-report-etcpasswd.pdf"},
        Case{"Ward 7 / north", "ward-report-Ward7north.pdf"}, Case{"", "ward-report.pdf"},
        Case{std::string(100, 'w'), "ward-report-" + std::string(40, 'w') + ".pdf"}}) {
    WardReport report;
    report.planName = c.plan;
    EXPECT_EQ(WardReportFileName(report, "pdf"), c.name) << c.plan;
  }
}

}  // namespace
}  // namespace dialset::test
