// dialset-cli as a script runs it: the program itself, the real serial link
// over a pseudo-terminal, dialsim as the unit.
#include <signal.h>

#include <QDate>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <chrono>
#include <fstream>

#include "cli_pty_fixture.h"
#include "history/history_store.h"
#include "model/defaults.h"
#include "model/parameter_list.h"
#include "palettes/palette_commands.h"
#include "palettes/palette_fixtures.h"
#include "palettes/palette_record.h"
#include "plan/config_json.h"
#include "running_cli.h"

namespace dialset::test {
namespace {

namespace fs = std::filesystem;

// Each test starts dialsim on a pseudo-terminal in the test's folder, runs the command line
// program there as a child process, and judges it by exit code, standard output and standard
// error. What the unit holds is checked through dialsim's state file, what went over the line
// through the bytes dialsim received, and what was kept through the history in the same folder.
// That folder is the state the runs share, so seeding the unit, starting dialsim and running
// commands must come in that order, and a second run finds what the first one left.
class CliOverPtyTest : public CliPtyTest {
 protected:
  CliOverPtyTest() : CliPtyTest("dialset_cli") {}
};

TEST_F(CliOverPtyTest, ReadPrintsTheConfigurationThatTheUnitsRecordsUnpackTo) {
  const ParameterList records = Packed(FilledGreenArea());
  SeedUnit(records);
  StartDialsim();

  const CliResult read = Run({"read", "--port", "COM1", "--format", "json"});
  // A command that outlives its limit is killed by Run, and its exit code then says nothing, so
  // finished is checked first.
  ASSERT_TRUE(read.finished);
  ASSERT_EQ(read.exitCode, 0) << Describe(read);
  const QJsonDocument printed = QJsonDocument::fromJson(QByteArray::fromStdString(read.out));
  ASSERT_TRUE(printed.isObject()) << read.out;
  // The expected side is unpacked from the packed records, not taken from the filled Green Area,
  // so whatever packing changes in a value is the same on both sides.
  EXPECT_EQ(printed.object(), YellowAreaToJson(UnpackToYellowArea(records)));
  // Read by name, as a script would.
  EXPECT_EQ(printed["RoomNr"].toString(), "0123456789");
  EXPECT_EQ(printed["BedButt"]["Light"].toString(), "R");
  EXPECT_EQ(printed["YearIndex"].toInt(), 13);
  // Statuses and no message: the read went through. Its one line of its own
  // is the digest of the records, the report's proof.
  EXPECT_NE(read.err.find("Uploading Parameter Nr = 24"), std::string::npos) << read.err;
  // The leading newline ties the match to the start of a line, so the word inside another status
  // does not count.
  const size_t digest = read.err.find("\ndigest: ");
  ASSERT_NE(digest, std::string::npos) << read.err;
  std::string statuses = read.err;
  // The search for the line's end starts one past the newline that was matched, or it would find
  // that same newline and erase nothing. In "a\ndigest: x\nb\n" the match is at 1 and the end at
  // 11, so ten characters go and "a\nb\n" is left.
  statuses.erase(digest, read.err.find('\n', digest + 1) - digest);
  // Messages are printed as a title, a colon and the text, so with the digest line gone a colon
  // left over would mean that a message was shown.
  EXPECT_EQ(statuses.find(':'), std::string::npos) << read.err;
}

TEST_F(CliOverPtyTest, StoreOfAPaletteFileLeavesExactlyItsPackedRecordsInTheUnit) {
  StartDialsim();
  WriteFile("ward.palette", kFilledLine);

  const CliResult store = Run({"store", "--port", "COM1", "ward.palette"});
  ASSERT_TRUE(store.finished);
  EXPECT_EQ(store.exitCode, 0) << Describe(store);
  EXPECT_NE(store.err.find("Verify: VERIFY SUCEEDED !\n"), std::string::npos) << store.err;

  // The palette as READ from Palette loads it into the Green Area of a
  // window started today.
  const QDate today = QDate::currentDate();
  // The file carries only the palette's values, so the other fields must come from the defaults
  // for today's date. A fixed date here would not match what the program sends.
  const UnitConfiguration green =
      GreenAreaWithPalette(GreenAreaDefaults({today.year(), today.month(), today.day()}),
                           *ParsePaletteRecord(kFilledLine).values);
  const ParameterList expected = Packed(green);
  const ParameterList held = HeldRecords();
  // Records count from 1. Comparing them one by one makes a failure name the record that is wrong.
  for (int n = 1; n <= kRecordCount; ++n) EXPECT_EQ(held[n], expected[n]) << "record " << n;
  // The window's remembered port is left alone.
  EXPECT_FALSE(fs::exists(folder_ / "CommPort"));
}

TEST_F(CliOverPtyTest, AStoreToASilentUnitEndsOnItsTimeOutWithoutStartingADownload) {
  StartDialsim({"--fault", "silent"});
  WriteFile("ward.palette", kFilledLine);

  const CliResult store = Run({"store", "--port", "COM1", "ward.palette"});
  ASSERT_TRUE(store.finished);
  EXPECT_EQ(store.exitCode, 4) << Describe(store);
  EXPECT_NE(store.err.find(
                "Store into Device: TIMEOUT! Check Serial Connection! (Device Soft Version)\n"),
            std::string::npos)
      << store.err;
  const std::string received = dialsim_->Received();
  // The query reached the unit, so the time-out is about an answer that never came and not about a
  // line that carried nothing.
  EXPECT_NE(received.find('?'), std::string::npos);
  EXPECT_EQ(received.find('<'), std::string::npos) << received;
}

TEST_F(CliOverPtyTest, AUnitOfAnotherVersionEndsReadAndStoreWithFive) {
  StartDialsim({"--fault", "other-version"});
  WriteFile("ward.palette", kFilledLine);
  const struct {
    QStringList arguments;
    const char* message;
  } cases[] = {
      {{"read", "--port", "COM1"},
       "Read from Device: NOT COMPATIBLE ! Device Soft Version Different from PC Soft Version!\n"},
      {{"store", "--port", "COM1", "ward.palette"},
       "Store into Device: NOT COMPATIBLE Device Soft Version !\n"},
  };
  // Both commands meet the same running unit. Each has its own wording for the refusal, but the
  // exit code is 5 for both.
  for (const auto& c : cases) {
    const CliResult run = Run(c.arguments);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 5) << Describe(run);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // A refused read must print no configuration at all, or a script could take it for the unit's.
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  EXPECT_EQ(dialsim_->Received().find('<'), std::string::npos);
}

TEST_F(CliOverPtyTest, VerifyListsExactlyTheFieldsThatDifferFromTheFile) {
  const ParameterList records = Packed(FilledGreenArea());
  SeedUnit(records);
  StartDialsim();

  QJsonObject same = YellowAreaToJson(UnpackToYellowArea(records));
  WriteFile("same.json", QJsonDocument(same).toJson().toStdString());
  // No difference means exit code 0 and nothing on standard output, so a script can go by either.
  const CliResult unchanged = Run({"verify", "--port", "COM1", "same.json"});
  ASSERT_TRUE(unchanged.finished);
  EXPECT_EQ(unchanged.exitCode, 0) << Describe(unchanged);
  EXPECT_TRUE(unchanged.out.empty()) << unchanged.out;

  QJsonObject changed = same;
  // toObject returns a copy, so the edited object has to be put back into changed below, or the
  // file would still hold the old number.
  QJsonObject pendant = changed["Pendant"].toObject();
  pendant["PhNr1"] = "401";
  changed["Pendant"] = pendant;
  changed["RoomNr"] = "204";
  changed["MonthIndex"] = 3;
  WriteFile("changed.json", QJsonDocument(changed).toJson().toStdString());
  const CliResult differing = Run({"verify", "--port", "COM1", "changed.json"});
  ASSERT_TRUE(differing.finished);
  // Exit code 1 says that the comparison ran and found differences, unlike 4 and 5 for a unit that
  // was silent or refused.
  EXPECT_EQ(differing.exitCode, 1) << Describe(differing);
  // The whole output is compared, so an extra line, a missing one or another order fails. Month is
  // shown by name although the file holds an index: 3 is printed as MAR.
  EXPECT_EQ(differing.out,
            "Pendant -- PhNr1: unit \"400\", file \"401\"\n"
            "RoomNr: unit \"0123456789\", file \"204\"\n"
            "Month: unit \"DEC\", file \"MAR\"\n");
  // Verify only reads.
  EXPECT_EQ(dialsim_->Received().find('<'), std::string::npos);
}

// The working folder's history as the window would find it after the runs.
std::vector<StoredEvent> HistoryIn(const fs::path& folder) {
  // The store is opened anew on each call, so the events come from what the program left on disk
  // and not from anything held in this process.
  HistoryStore history(folder);
  return history.Events();
}

std::vector<std::string> Vector(const ParameterList& records) {
  std::vector<std::string> cells;
  // Record n lands at index n - 1, the layout in which an event keeps its records.
  for (int n = 1; n <= kRecordCount; ++n) cells.push_back(records[n]);
  return cells;
}

TEST_F(CliOverPtyTest, ReadAndAVerifiedStoreEachLeaveOneEventInTheWorkingFoldersHistory) {
  StartDialsim();
  WriteFile("ward.palette", kFilledLine);

  const CliResult store = Run({"store", "--port", "COM1", "ward.palette"});
  ASSERT_EQ(store.exitCode, 0) << Describe(store);
  // Taken once after the store and used for both events, since the read that follows must not
  // change what the unit holds.
  const ParameterList held = HeldRecords();
  std::vector<StoredEvent> events = HistoryIn(folder_);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event.command, DeviceCommandKind::Store);
  EXPECT_EQ(events[0].event.outcome, EventOutcome::Verified);
  EXPECT_EQ(events[0].event.sentCount, kRecordCount);
  EXPECT_EQ(events[0].event.sent, Vector(held));
  EXPECT_EQ(events[0].event.received, Vector(held));
  EXPECT_EQ(events[0].event.port, 1);
  // rfind from position 0 can match only at the very start, so this is a prefix test; the
  // pseudo-terminal's number after it differs from run to run.
  EXPECT_EQ(events[0].event.portTarget.rfind("COM1 \u2192 /dev/pts/", 0), 0u)
      << events[0].event.portTarget;

  const CliResult read = Run({"read", "--port", "COM1"});
  ASSERT_EQ(read.exitCode, 0) << Describe(read);
  events = HistoryIn(folder_);
  ASSERT_EQ(events.size(), 2u);
  // Events come newest first, so the read is now at 0 and the store has moved to 1.
  EXPECT_EQ(events[0].event.command, DeviceCommandKind::Read);
  EXPECT_EQ(events[0].event.outcome, EventOutcome::Read);
  EXPECT_EQ(events[0].event.received, Vector(held));
  EXPECT_TRUE(events[0].event.sent.empty());
  EXPECT_FALSE(events[0].event.unitVersion.empty());
}

TEST_F(CliOverPtyTest, AFailedStoreAndARunOnADevicePathAreKeptAsTheyHappened) {
  StartDialsim({"--fault", "other-version"});
  WriteFile("ward.palette", kFilledLine);
  const CliResult store = Run({"store", "--port", "COM1", "ward.palette"});
  ASSERT_EQ(store.exitCode, 5) << Describe(store);
  // The faulty unit has to be gone before a sound one takes over the COM1 link; the history stays,
  // as the folder is the same.
  ASSERT_TRUE(dialsim_->Stop());
  StartDialsim();
  // The port named by its path: the link in the working folder, as a script
  // could name any device.
  const std::string device = (folder_ / "COM1").string();
  const CliResult read = Run({"read", "--port", QString::fromStdString(device)});
  ASSERT_EQ(read.exitCode, 0) << Describe(read);

  const std::vector<StoredEvent> events = HistoryIn(folder_);
  ASSERT_EQ(events.size(), 2u);
  const DeviceEvent& failed = events[1].event;
  EXPECT_EQ(failed.command, DeviceCommandKind::Store);
  EXPECT_EQ(failed.outcome, EventOutcome::Failed);
  EXPECT_EQ(failed.outcomeText, "NOT COMPATIBLE Device Soft Version !");
  // The version is checked before any record goes out, so a store refused there has sent none.
  EXPECT_EQ(failed.sentCount, 0);
  // Kept as the device it was, not as a COM1 of the working folder.
  const DeviceEvent& onPath = events[0].event;
  EXPECT_EQ(onPath.command, DeviceCommandKind::Read);
  // Port 0 marks an event whose port was given as a path; the path itself is kept at the start of
  // portTarget.
  EXPECT_EQ(onPath.port, 0);
  EXPECT_EQ(onPath.portTarget.rfind(device + " \u2192 /dev/pts/", 0), 0u) << onPath.portTarget;
}

TEST_F(CliOverPtyTest, AHistoryThatCannotBeWrittenChangesNeitherOutputNorExitCode) {
  const ParameterList records = Packed(FilledGreenArea());
  SeedUnit(records);
  StartDialsim();
  // This run has a working history, and its output is the measure for the read further down.
  const CliResult kept = Run({"read", "--port", "COM1"});
  ASSERT_EQ(kept.exitCode, 0) << Describe(kept);
  // The assertion also proves that the first read did write its history under this name.
  ASSERT_TRUE(fs::remove(folder_ / HistoryStore::kFileName));

  // A history file made by a newer program is left alone.
  {
    // The block ends the life of db before removeDatabase is called, because Qt wants no
    // QSqlDatabase object left on a connection that is being removed.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
    db.setDatabaseName(QString::fromStdString((folder_ / HistoryStore::kFileName).string()));
    ASSERT_TRUE(db.open());
    QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 99"));
    QSqlQuery(db).exec(QStringLiteral("CREATE TABLE events (whatever TEXT)"));
    db.close();
  }
  QSqlDatabase::removeDatabase("newer");

  const CliResult read = Run({"read", "--port", "COM1"});
  EXPECT_EQ(read.exitCode, 0) << Describe(read);
  EXPECT_EQ(read.out, kept.out);
  // The complaint goes to standard error only, so the output a script parses stays the same.
  EXPECT_NE(read.err.find("dialset: history: "), std::string::npos) << read.err;
  WriteFile("ward.palette", kFilledLine);
  const CliResult store = Run({"store", "--port", "COM1", "ward.palette"});
  EXPECT_EQ(store.exitCode, 0) << Describe(store);
  EXPECT_NE(store.err.find("dialset: history: "), std::string::npos) << store.err;
}

TEST_F(CliOverPtyTest, PortsTellsWhereEveryComLeads) {
  StartDialsim();
  const CliResult ports = Run({"ports"});
  ASSERT_TRUE(ports.finished);
  EXPECT_EQ(ports.exitCode, 0) << Describe(ports);
  // dialsim's link in the working folder, and the rest as the window names them.
  EXPECT_NE(ports.out.find("\n  COM1 \u2192 /dev/pts/"), std::string::npos) << ports.out;
  // Only the arrow is checked for COM24, as where it leads depends on the machine.
  EXPECT_NE(ports.out.find("\n  COM24 \u2192 "), std::string::npos) << ports.out;
}

TEST_F(CliOverPtyTest, EachUnitStoresEveryUnitThatIsPluggedInUntilCtrlC) {
  StartDialsim();
  WriteFile("ward.palette", kFilledLine);

  // With --each-unit the command goes on until it is interrupted, so Run, which waits for the end,
  // cannot be used.
  RunningCli cli;
  ASSERT_TRUE(cli.Start(folder_, {"store", "--port", "COM1", "ward.palette", "--each-unit"}));

  // The first unit may be unplugged only once its line is printed, or its store could be cut off
  // midway.
  ASSERT_EQ(cli.AwaitLines(1).size(), 1u) << cli.Printed();
  // Unplugged, and the next unit (starting from its defaults) plugged in.
  ASSERT_TRUE(dialsim_->Stop());
  // Without this the next unit would start with the first one's records, and the later check for a
  // state file would pass without a second store.
  fs::remove(dialsim_->StatePath());
  StartDialsim();
  const auto lines = cli.AwaitLines(2);
  ASSERT_EQ(lines.size(), 2u) << cli.Printed();
  for (const auto& line : lines) {
    EXPECT_NE(line.find("\tserial SN-2024/07#A\troom 0123456789\tverified"), std::string::npos)
        << line;
  }
  // The second unit holds the palette too.
  EXPECT_TRUE(sim::LoadDeviceRecords(dialsim_->StatePath()).has_value());

  ASSERT_TRUE(cli.Signal(SIGINT));
  // Ended by its own hand, not killed by the signal.
  ASSERT_TRUE(cli.AwaitEnd(std::chrono::seconds(30)));
  EXPECT_EQ(cli.ExitCode(), 0);
  // The second unit stayed plugged in after its store, so a third line would mean that the same
  // unit was stored twice.
  EXPECT_EQ(cli.Lines().size(), 2u) << "no third store: " << cli.Printed();

  // Each unit's store is in the history, as the window keeps one.
  const std::vector<StoredEvent> events = HistoryIn(folder_);
  ASSERT_EQ(events.size(), 2u);
  for (const StoredEvent& e : events) {
    EXPECT_EQ(e.event.command, DeviceCommandKind::Store);
    EXPECT_EQ(e.event.outcome, EventOutcome::Verified);
  }
}

}  // namespace
}  // namespace dialset::test
