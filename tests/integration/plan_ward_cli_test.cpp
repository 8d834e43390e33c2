// The ward without a window: `dialset-cli plan status|report|skip|choose` run
// as programs over a plan whose state a history in the test's folder holds,
// and the digest of a unit's records, printed on the ward report, read again
// from the unit by `dialset-cli read` over a pseudo-terminal to dialsim.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QStandardPaths>
#include <regex>

#include "cli_pty_fixture.h"
#include "commands/records_digest.h"
#include "history/history_store.h"
#include "model/defaults.h"
#include "model/technician.h"
#include "palettes/palette_record.h"
#include "plan/plan_file.h"
#include "plan/plan_ledger.h"
#include "support/plan_events.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

constexpr CalendarDate kToday{2026, 12, 14};

bool Has(const char* program) {
  return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// The text of a PDF as pdftotext reads it, runs of blanks made one.
std::string PdfText(const fs::path& pdf) {
  QProcess process;
  process.start(
      QStringLiteral("pdftotext"),
      {QStringLiteral("-layout"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
  EXPECT_TRUE(process.waitForFinished(120000));
  EXPECT_EQ(process.exitCode(), 0);
  std::string squeezed;
  for (char c : process.readAllStandardOutput().toStdString())
    if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed += c;
  return squeezed;
}

// Every digest ("3f2a 9c01 77be 0d4e") a text holds, in order.
std::vector<std::string> Digests(const std::string& text) {
  static const std::regex digest("\\b[0-9a-f]{4} [0-9a-f]{4} [0-9a-f]{4} [0-9a-f]{4}\\b");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), digest);
       it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  return found;
}

UnitConfiguration TemplateValues() {
  UnitConfiguration t = GreenAreaDefaults({2007, 5, 17});
  t.Source(CallSource::CallButt).PhNr1 = "0123456789";
  t.FacilityName = "StMary";
  return t;
}

class PlanWardCli : public CliPtyTest {
 protected:
  PlanWardCli() : CliPtyTest("dialset_plan_ward") {}

  void SetUp() override {
    CliPtyTest::SetUp();
    if (IsSkipped()) return;
    WriteFile("palette_3", FormatPaletteRecord(TemplateValues()));
    WriteFile(kTechnicianFileName, "Ada O'Neil\n");
  }

  Plan LoadWard() {
    Plan plan = LoadPlan(folder_, "ward.csv", "palette_3", kToday);
    EXPECT_TRUE(plan.problems.empty());
    return plan;
  }

  // Marks the room verified by its STORE's records and event.
  static void MarkRoomVerified(PlanLedger& ledger, const Plan& plan, const std::string& room,
                               const std::string& uuid) {
    const auto records = RowRecords(plan, *FindRoom(plan, room), kToday);
    std::string whyNot;
    ASSERT_TRUE(ledger.MarkVerified(FindRoom(plan, room)->number, records, records, uuid, &whyNot))
        << whyNot;
  }

  // A verified STORE of the room's row, kept as the window keeps one; its
  // UUID. `sentBy` makes it an event another PC sent through the server.
  std::string VerifiedStore(HistoryStore& history, const Plan& plan, const std::string& room,
                            const std::string& sentBy = {}) {
    const PlanRow* row = FindRoom(plan, room);
    EXPECT_NE(row, nullptr) << room;
    if (!row) return {};
    history.Record(VerifiedRowStore(plan, *row, kToday));
    const std::string uuid = history.LastRecordedUuid();
    EXPECT_FALSE(uuid.empty()) << history.Problem();
    if (!sentBy.empty()) {
      EXPECT_TRUE(history.InTransaction(
          "make a team event", std::chrono::seconds(5), [&](QSqlDatabase& db, std::string& error) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral(
                "UPDATE events SET origin = 'team', synced = 1, sent_by = ? WHERE uuid = ?"));
            query.addBindValue(QString::fromStdString(sentBy));
            query.addBindValue(QString::fromStdString(uuid));
            if (query.exec()) return true;
            error = "update failed";
            return false;
          }));
    }
    return uuid;
  }

  // A ward of three rooms: 201 verified here, 202 verified on another PC,
  // 0204 failed with a reason the unit gave in Latin-1.
  void TwoOfThreeVerified() {
    WriteFile("ward.csv", "RoomNr,SerialNr\r\n201,SN-201\r\n202,SN-202\r\n0204,0204\r\n");
    const Plan plan = LoadWard();
    HistoryStore history(folder_);
    PlanLedger ledger(history, plan);
    ASSERT_TRUE(ledger.Open()) << ledger.Problem();
    uuids_.push_back(VerifiedStore(history, plan, "201"));
    uuids_.push_back(VerifiedStore(history, plan, "202", "tech_east"));
    ASSERT_NO_FATAL_FAILURE(MarkRoomVerified(ledger, plan, "201", uuids_[0]));
    ASSERT_NO_FATAL_FAILURE(MarkRoomVerified(ledger, plan, "202", uuids_[1]));
    ASSERT_TRUE(ledger.MarkFailed(FindRoom(plan, "0204")->number, "refus\xe9 : RoomNr", ""));
  }

  std::vector<std::string> uuids_;
};

TEST_F(PlanWardCli, StatusTellsEachRoomItsStateAndWhoStoredIt) {
  ASSERT_NO_FATAL_FAILURE(TwoOfThreeVerified());
  const CliResult r = Run({"plan", "status", "ward.csv", "--template", "palette_3", "--json"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 1) << "a room is not verified\n" << Describe(r);
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
  EXPECT_EQ(json["rooms"].toInt(), 3) << r.out;
  EXPECT_EQ(json["verified"].toInt(), 2);
  const QJsonArray rows = json["rows"].toArray();
  ASSERT_EQ(rows.size(), 3) << r.out;
  struct Expected {
    const char* room;
    const char* serial;
    const char* state;
    QString event, why, sentBy;
  };
  const Expected expected[] = {
      {"201", "SN-201", "verified", QString::fromStdString(uuids_[0]), {}, {}},
      {"202", "SN-202", "verified", QString::fromStdString(uuids_[1]), {}, "tech_east"},
      {"0204", "0204", "failed", {}, QStringLiteral("refus\u00e9 : RoomNr"), {}},
  };
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(expected[n].room);
    const QJsonObject row = rows[n].toObject();
    EXPECT_EQ(row["row"].toInt(), n + 2) << "the header is row 1";
    EXPECT_EQ(row["room"].toString(), QLatin1String(expected[n].room));
    EXPECT_EQ(row["serial"].toString(), QLatin1String(expected[n].serial));
    EXPECT_EQ(row["state"].toString(), QLatin1String(expected[n].state));
    EXPECT_EQ(row["event"].toString(), expected[n].event);
    EXPECT_EQ(row["why"].toString(), expected[n].why);
    EXPECT_EQ(row["sentBy"].toString(), expected[n].sentBy);
    const bool stored = !expected[n].event.isEmpty();
    EXPECT_EQ(row["technician"].toString(), stored ? QStringLiteral("Ada O'Neil") : QString());
    EXPECT_EQ(row["pc"].toString(), stored ? QString::fromStdString(PcName()) : QString());
    EXPECT_EQ(row.contains("timeUtc"), true);
  }

  // The same as lines, every text escaped.
  const CliResult lines = Run({"plan", "status", "ward.csv", "--template", "palette_3"});
  EXPECT_EQ(lines.exitCode, 1) << Describe(lines);
  for (const std::string& wanted : std::vector<std::string>{
           "2\troom 201\tserial SN-201\tverified ", "event " + uuids_[0],
           "3\troom 202\tserial SN-202\tverified ", "sent by tech_east",
           "4\troom 0204\tserial 0204\tfailed: refus\\xE9 : RoomNr", "technician Ada O'Neil"})
    EXPECT_NE(lines.out.find(wanted), std::string::npos) << wanted << "\n" << Describe(lines);
  EXPECT_NE(lines.err.find("2 of 3 rooms verified"), std::string::npos) << Describe(lines);
}

TEST_F(PlanWardCli, SkipAndChooseChangeARoomByItsNumberAsThePanelDoes) {
  ASSERT_NO_FATAL_FAILURE(TwoOfThreeVerified());
  struct Step {
    QStringList arguments;
    int exitCode;
    const char* room;   // whose state then is
    const char* state;  // this
  };
  const Step steps[] = {
      {{"skip", "--room", "0204"}, 0, "0204", "skipped"},
      {{"skip", "--room", "0204"}, 0, "0204", "skipped"},
      {{"choose", "--room", "0204"}, 0, "0204", "waiting"},
      {{"choose", "--room", "201"}, 0, "201", "waiting"},
      {{"skip", "--room", "204"}, 2, "0204", "waiting"},  // no room 204: 0204 is another
      {{"choose", "--room", "999"}, 2, "201", "waiting"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.arguments.join(' ').toStdString());
    const CliResult r =
        Run(QStringList{"plan"} + step.arguments.mid(0, 1) +
            QStringList{"ward.csv", "--template", "palette_3"} + step.arguments.mid(1));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, step.exitCode) << Describe(r);
    const Plan plan = LoadWard();
    HistoryStore history(folder_);
    PlanLedger ledger(history, plan);
    ASSERT_TRUE(ledger.Open());
    const auto row = ledger.Row(FindRoom(plan, step.room)->number);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(RowStateWord(row->state), step.state);
  }
  const CliResult status = Run({"plan", "status", "ward.csv", "--template", "palette_3"});
  EXPECT_EQ(status.exitCode, 1) << Describe(status);
}

TEST_F(PlanWardCli, StatusEndsWellOnlyWhenEveryRoomIsVerified) {
  WriteFile("ward.csv", "RoomNr,SerialNr\r\n201,SN-201\r\n");
  {
    const Plan plan = LoadWard();
    HistoryStore history(folder_);
    PlanLedger ledger(history, plan);
    ASSERT_TRUE(ledger.Open());
  }
  EXPECT_EQ(Run({"plan", "status", "ward.csv", "--template", "palette_3"}).exitCode, 1);
  {
    const Plan plan = LoadWard();
    HistoryStore history(folder_);
    PlanLedger ledger(history, plan);
    ASSERT_TRUE(ledger.Open());
    ASSERT_NO_FATAL_FAILURE(
        MarkRoomVerified(ledger, plan, "201", VerifiedStore(history, plan, "201")));
  }
  const CliResult r = Run({"plan", "status", "ward.csv", "--template", "palette_3"});
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  // A plan with a problem is no plan to show: exit 2, as store --plan.
  WriteFile("bad.csv", "RoomNr\r\n201\r\n201\r\n");
  EXPECT_EQ(Run({"plan", "status", "bad.csv", "--template", "palette_3"}).exitCode, 2);
}

TEST_F(PlanWardCli, ReportWritesTheWardReportAndItsCsvWithoutADisplay) {
  if (!Has("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ASSERT_NO_FATAL_FAILURE(TwoOfThreeVerified());
  // No display and another platform asked for: the program draws offscreen
  // all the same.
  QProcess cli;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  cli.setProcessEnvironment(environment);
  cli.setWorkingDirectory(QString::fromStdString(folder_.string()));
  cli.start(DIALSET_CLI_PATH, {"plan", "report", "ward.csv", "--template", "palette_3", "-o",
                               "ward.pdf", "--csv", "ward-state.csv"});
  ASSERT_TRUE(cli.waitForFinished(kCommandLimitMs));
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();

  const std::string text = PdfText(folder_ / "ward.pdf");
  for (const char* wanted :
       {"201", "SN-201", "202", "SN-202", "0204", "verified", "failed", "refus\u00e9", "2 of 3",
        "tech_east", "Technician: Ada O'Neil", "commissioning report"})
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;

  const std::string csv = ReadFile("ward-state.csv");
  EXPECT_NE(csv.find(",'0204,'0204,failed,refus\xc3\xa9 : RoomNr,"), std::string::npos)
      << "UTF-8, and the leading zero kept as text\n"
      << csv;
}

// The proof on paper: a room stored by the program into dialsim, its digest
// on the ward report, and `read` of the same unit printing the same digest,
// until one byte of the unit is another.
TEST_F(PlanWardCli, TheReportsDigestIsTheOneReadPrintsForTheUnit) {
  if (!Has("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  // A room and serial number that cannot pass for a group of the digest.
  WriteFile("ward.csv", "RoomNr,SerialNr\r\n204,SN-204\r\n");
  SeedUnit(Packed(GreenAreaDefaults({2010, 1, 1})));
  StartDialsim();
  const CliResult store =
      Run({"store", "--port", "COM1", "--plan", "ward.csv", "--template", "palette_3"});
  ASSERT_EQ(store.exitCode, 0) << Describe(store);

  const CliResult report =
      Run({"plan", "report", "ward.csv", "--template", "palette_3", "-o", "ward.pdf"});
  ASSERT_EQ(report.exitCode, 0) << Describe(report);
  const std::vector<std::string> printed = Digests(PdfText(folder_ / "ward.pdf"));
  ASSERT_EQ(printed.size(), 2u) << "the summary's and the room's own report's";
  EXPECT_EQ(printed[0], printed[1]);

  const CliResult read = Run({"read", "--port", "COM1"});
  ASSERT_EQ(read.exitCode, 0) << Describe(read);
  EXPECT_NE(read.err.find("digest: " + printed[0] + "\n"), std::string::npos) << Describe(read);

  // One byte of the unit changed behind the report's back.
  dialsim_->Stop();
  ParameterList held = HeldRecords();
  held[24].back() = held[24].back() == 'X' ? 'Y' : 'X';
  SeedUnit(held);
  StartDialsim();
  const CliResult changed = Run({"read", "--port", "COM1"});
  ASSERT_EQ(changed.exitCode, 0) << Describe(changed);
  const std::vector<std::string> now = Digests(changed.err);
  ASSERT_EQ(now.size(), 1u) << Describe(changed);
  EXPECT_NE(now[0], printed[0]);
}

// The same ward commissioned again: a new run whose rooms wait, stored anew,
// while the first run's state and report stay as they were.
TEST_F(PlanWardCli, ANewRunOfTheWardLeavesTheFirstRunAndItsReportAsTheyWere) {
  if (!Has("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  WriteFile("ward.csv", "RoomNr,SerialNr\r\n204,SN-204\r\n");
  SeedUnit(Packed(GreenAreaDefaults({2010, 1, 1})));
  StartDialsim();
  const QStringList store{"store",    "--port",     "COM1",     "--plan",
                          "ward.csv", "--template", "palette_3"};
  ASSERT_EQ(Run(store).exitCode, 0);
  const QStringList report{"plan", "report", "ward.csv", "--template", "palette_3", "-o"};
  ASSERT_EQ(Run(report + QStringList{"first.pdf"}).exitCode, 0);
  const auto withoutDate = [](std::string text) {
    const auto at = text.find("Written on");
    return at == std::string::npos ? text : text.erase(at, text.find('\n', at) - at);
  };
  const std::string first = withoutDate(PdfText(folder_ / "first.pdf"));

  const CliResult again = Run(store + QStringList{"--new-run"});
  ASSERT_EQ(again.exitCode, 0) << Describe(again);
  EXPECT_NE(again.err.find("run 2 of the plan ward.csv: every room waiting"), std::string::npos)
      << Describe(again);

  const QStringList status{"plan", "status", "ward.csv", "--template", "palette_3", "--json"};
  const auto eventOf = [&](const QStringList& extra) {
    const CliResult r = Run(status + extra);
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    return std::make_pair(o["run"].toInt(),
                          o["rows"].toArray().at(0).toObject()["event"].toString().toStdString());
  };
  const auto [latestRun, latestEvent] = eventOf({});
  const auto [firstRun, firstEvent] = eventOf({"--run", "1"});
  EXPECT_EQ(latestRun, 2);
  EXPECT_EQ(firstRun, 1);
  EXPECT_FALSE(firstEvent.empty());
  EXPECT_NE(latestEvent, firstEvent) << "each run is verified by its own store";
  EXPECT_EQ(Run(status + QStringList{"--run", "3"}).exitCode, 1) << "no third run";

  ASSERT_EQ(Run(report + QStringList{"again.pdf", "--run", "1"}).exitCode, 0);
  EXPECT_EQ(withoutDate(PdfText(folder_ / "again.pdf")), first);
}

}  // namespace
}  // namespace dialset::test

namespace dialset::test {
namespace {

// A ward begun by the release before the history kept its records compactly
// (its file, plan and template kept as that release left them): after the
// upgrade its rooms are as they were, every event is listed, and a room
// stored now is kept beside them.
TEST_F(PlanWardCli, AWardOfTheReleaseBeforeGoesOnInTheUpgradedHistory) {
  if (IsSkipped()) return;
  const fs::path data = DIALSET_TEST_DATA;
  for (const auto& [from, to] : {std::pair{"history-schema4.sqlite", "dialset-history.sqlite"},
                                 std::pair{"history-schema4-ward.csv", "ward.csv"},
                                 std::pair{"history-schema4-template.json", "unit.json"}})
    fs::copy_file(data / from, folder_ / to);

  const CliResult listed = Run({"history", "list"});
  ASSERT_EQ(listed.exitCode, 0) << Describe(listed);
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 42) << listed.out;

  const CliResult status = Run({"plan", "status", "ward.csv", "--template", "unit.json"});
  EXPECT_NE(status.out.find("room 201\tserial SN-0201\tverified"), std::string::npos)
      << Describe(status);
  EXPECT_NE(status.out.find("room 202\tserial \twaiting"), std::string::npos) << Describe(status);
  EXPECT_NE(status.err.find("1 of 2 rooms verified"), std::string::npos) << Describe(status);

  // Room 202 keeps the serial number of the unit on the line.
  StartDialsim();
  const CliResult stored =
      Run({"store", "--port", "COM1", "--plan", "ward.csv", "--template", "unit.json"});
  ASSERT_EQ(stored.exitCode, 0) << Describe(stored);
  EXPECT_NE(stored.out.find("room 202"), std::string::npos) << Describe(stored);
  const CliResult after = Run({"plan", "status", "ward.csv", "--template", "unit.json"});
  EXPECT_NE(after.err.find("2 of 2 rooms verified"), std::string::npos) << Describe(after);
  const CliResult relisted = Run({"history", "list"});
  EXPECT_EQ(std::count(relisted.out.begin(), relisted.out.end(), '\n'), 42 + 1) << relisted.out;
}

}  // namespace
}  // namespace dialset::test
