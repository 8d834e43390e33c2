// The window's "Ward report…" and "Export CSV…" and `dialset-cli plan
// report` write the same report: the same CSV to the byte, the same PDF text
// but for when it was written.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/cli_arguments.h"
#include "cli/cli_program.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "model/defaults.h"
#include "model/parameter_list.h"
#include "model/technician.h"
#include "palettes/palette_file.h"
#include "palettes/palette_record.h"
#include "plan/plan_ledger.h"
#include "planwindow/plan_panel.h"
#include "support/plan_events.h"
#include "support/recording_screen.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// Writes one ward report twice, by the plan's panel and by the console program run in this
// process, and compares the files. Both work from one folder with the template, the technician's
// name, the table and the history, so the rooms' states reach them through what is stored. The
// panel opens the plan first, because the rooms are then marked from its plan; the reports follow,
// and the comparison comes last.
constexpr CalendarDate kToday{2026, 12, 14};

std::string Contents(const fs::path& file) {
  // A file that cannot be opened gives an empty string and no failure, so the caller has to check
  // for that.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The PDF's text without the line that tells when it was written.
std::string TextWithoutWhen(const fs::path& pdf) {
  QProcess process;
  process.start(
      QStringLiteral("pdftotext"),
      {QStringLiteral("-layout"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
  EXPECT_TRUE(process.waitForFinished(120000));
  std::stringstream in(process.readAllStandardOutput().toStdString());
  std::string text;
  // A line with the time is dropped whole, so nothing else that stands on it is compared.
  for (std::string line; std::getline(in, line);)
    if (line.find("Written on") == std::string::npos) text += line + "\n";
  return text;
}

class PanelWardReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UnitConfiguration templ = GreenAreaDefaults(kToday);
    templ.FacilityName = "StMary";
    ASSERT_FALSE(WritePaletteFile(Folder(), 3, FormatPaletteRecord(templ)).has_value());
    // The test hands the console program no name, while the panel gets Ada from its callback; the
    // name kept here has to be the same one.
    ASSERT_FALSE(KeepTechnicianName(Folder(), "Ada").has_value());
    std::ofstream(Folder() / "ward.csv", std::ios::binary)
        << "RoomNr,SerialNr\r\n201,SN-201\r\n0204,0204\r\n205,SN-205\r\n";
    screen_.green = GreenAreaDefaults(kToday);
  }

  fs::path Folder() const { return dir_.path().toStdString(); }

  // Room 201 verified, 0204 failed with a reason in the unit's Latin-1.
  void StoreTwoRooms(const Plan& plan) {
    PlanLedger ledger(history_, plan);
    ASSERT_TRUE(ledger.Open());
    const PlanRow& row = *FindRoom(plan, "201");
    DeviceEvent event = VerifiedRowStore(plan, row, kToday);
    event.planUuid.clear();  // stored from the Green Area, not followed by the plan
    event.planRow = 0;
    // Recorded before the row is marked, so that LastRecordedUuid names this event and ties the
    // row to the STORE that proves it.
    history_.Record(event);
    ASSERT_TRUE(
        ledger.MarkVerified(row.number, event.sent, event.received, history_.LastRecordedUuid()));
    ASSERT_TRUE(ledger.MarkFailed(FindRoom(plan, "0204")->number, "refus\xe9", ""));
  }

  // Stays first: history_ and recorder_ take their path from it, and the folder is removed only
  // after they are gone.
  QTemporaryDir dir_;
  HistoryStore history_{dir_.path().toStdString()};
  std::shared_ptr<HistoryRecorder> recorder_ =
      std::make_shared<HistoryRecorder>(history_, dir_.path().toStdString());
  RecordingScreen screen_;
};

TEST_F(PanelWardReportTest, TheButtonsAndTheConsoleProgramWriteTheSameReport) {
  // The panel's file question answers with this variable, captured by reference, so it is set to a
  // new path before each report.
  QString asked;
  PlanPanel panel(
      PlanPanelDeps{history_,
                    screen_,
                    recorder_,
                    Folder(),
                    [] { return kToday; },
                    {},
                    [&](const QString&, const QString&, const QString&) { return asked; },
                    [] { return std::string("Ada"); }});
  ASSERT_TRUE(panel.OpenPlan(Folder() / "ward.csv", "palette_3"));
  // An ASSERT inside the helper leaves only the helper; the wrapper ends the test as well.
  ASSERT_NO_FATAL_FAILURE(StoreTwoRooms(*panel.CurrentPlan()));
  asked = QString::fromStdString((Folder() / "panel.csv").string());
  panel.ExportCsv();
  asked = QString::fromStdString((Folder() / "panel.pdf").string());
  panel.WriteWardReport();

  CliArguments args;
  args.command = CliCommand::PlanReport;
  args.file = Folder() / "ward.csv";
  args.templateName = "palette_3";
  args.output = Folder() / "cli.pdf";
  args.csv = Folder() / "cli.csv";
  std::FILE* sink = std::tmpfile();
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(RunCli(args, Folder(), sink, sink, false), kExitDone);
  std::fclose(sink);

  const std::string csv = Contents(Folder() / "panel.csv");
  // Two missing files would also compare equal.
  ASSERT_FALSE(csv.empty());
  // The apostrophe makes a spreadsheet take 0204 as text and keep its leading zero.
  EXPECT_NE(csv.find("'0204"), std::string::npos) << csv;
  EXPECT_EQ(Contents(Folder() / "cli.csv"), csv);
  // Stands after the CSV checks, so those still count where the tool is absent.
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const std::string text = TextWithoutWhen(Folder() / "panel.pdf");
  // Makes sure there is text at all, since two failed conversions would match too.
  EXPECT_NE(text.find("SN-201"), std::string::npos) << text;
  EXPECT_EQ(TextWithoutWhen(Folder() / "cli.pdf"), text);
}

}  // namespace
}  // namespace dialset::test
