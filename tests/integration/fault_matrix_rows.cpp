/*
 * Builds the table of fault cases once and works out from a row what a test needs: the options of
 * the simulated unit, the time its pacing may cost, and what the unit and the Yellow Area should
 * hold at the end. A row starts in Read or Store and then passes through small functions that take
 * it by value, set one thing and return it, so they can be nested. The messages are strings built
 * at start-up, so FaultMatrix must not be called from another file's static initialiser, where
 * they may not exist yet.
 */
#include "fault_matrix_rows.h"

#include <stdexcept>

namespace dialset::test {

namespace {

// The title is part of the expected value, as Shown compares both strings. A store whose read-back
// fails can bring up a box with this title too, between its question and the Verify result.
Shown FromRead(std::string prompt) {
  return {std::move(prompt), "Read from Device"};
}
Shown FromStore(std::string prompt) {
  return {std::move(prompt), "Store into Device"};
}
Shown FromVerify(std::string prompt) {
  return {std::move(prompt), "Verify"};
}

// What the read side says.
const Shown kReadNoReady =
    FromRead("  TIMEOUT! Check Serial Connection! (Device Soft Version)    ");
// The poll was answered but the version did not come. The prompt says "Dev" where kReadNoReady
// says "Device", and that word alone tells the two cases apart.
const Shown kReadNoVersion = FromRead("  TIMEOUT! Check Serial Connection! (Dev Soft Version)    ");
const Shown kReadOtherVersion =
    FromRead("  NOT COMPATIBLE ! Device Soft Version Different from PC Soft Version!    ");
// Rows that stop short or run too slowly wait 10 seconds and expect this prompt; the early-end and
// wrong-end rows expect the next one, with no such wait.
const Shown kReadUploadTimeOut =
    FromRead("  TIMEOUT !   Check Serial Connection !    (  while uploading ...  )    ");
const Shown kReadUploadOutOfOrder =
    FromRead("  TIMEOUT ! Check Serial Connection ! Lost connection (UpLoading Parameters)    ");

// What the store says.
const Shown kStoreNoReady =
    FromStore("  TIMEOUT! Check Serial Connection! (Device Soft Version)   ");
// The two version time-out texts end in three spaces here and in four on the read side. The
// comparison is exact, so spaces must not be tidied.
const Shown kStoreNoVersion =
    FromStore("  TIMEOUT! Check Serial Connection! (Dev Soft Version)   ");
// Follows a time-out box when the version exchange ran out of time, and comes without one when the
// cable was pulled.
const Shown kStoreNotUploaded = FromStore("  Device Soft Version Couldn't be UpLoaded !!   ");
const Shown kStoreOtherVersion = FromStore("  NOT COMPATIBLE Device Soft Version !   ");
const Shown kStoreQuestion = FromStore("  STORE in DEVICE !  Device Soft Version Is Correct !  ");
const Shown kStoreDownloadNoReady = FromStore("  TIMEOUT !       Check Serial Connection !  ");
const Shown kStoreRecordTimeOut =
    FromStore("  TIMEOUT!   Check Serial Connection ! (Waiting for Ready ...)  ");

const Shown kVerified = FromVerify("  VERIFY SUCEEDED !  ");
const Shown kNotVerified = FromVerify("  VERIFY FAILED !  ");

// The store's pause after the last record.
constexpr double kPause = 1;

// The prefix keeps a read row and a store row apart when they share a suffix such as
// VersionSilent, since test names must be unique. With the default limit of 0 the command has to
// end within its pacing and the allowed lateness.
FaultRow Read(std::string name, Phase phase, std::string fault, std::vector<Shown> messages,
              double limit = 0, bool endsByTimeOut = false) {
  FaultRow row;
  row.name = "Read" + std::move(name);
  row.command = Command::Read;
  row.phase = phase;
  row.fault = std::move(fault);
  row.messages = std::move(messages);
  row.limitSeconds = limit;
  row.endsByTimeOut = endsByTimeOut;
  return row;
}

FaultRow Store(std::string name, Phase phase, std::string fault, std::vector<Shown> messages,
               double limit = 0, bool endsByTimeOut = false) {
  FaultRow row = Read("", phase, std::move(fault), std::move(messages), limit, endsByTimeOut);
  // Name and command are set after the call because Read fills in its own values for both.
  row.name = "Store" + std::move(name);
  row.command = Command::Store;
  return row;
}

// The flag makes the tests expect a filled Yellow Area and, for a store, the Green Area's records
// in the unit. It also lifts the check that no success was shown.
FaultRow Succeeding(FaultRow row) {
  row.succeeds = true;
  return row;
}

// With `after` set, that character must have gone out earlier, so '?' after '^' means the second
// round of polls, not the first. A row holds one line event: wrapping it in a second such function
// replaces the first.
FaultRow SilentFrom(FaultRow row, char on, char after = 0) {
  row.lineEvent = {LineEvent::FallsSilent, on, after};
  return row;
}

FaultRow CablePulledAt(FaultRow row, char on, char after = 0) {
  row.lineEvent = {LineEvent::CablePulled, on, after};
  return row;
}

// Records count from 1. The link passes the record on before the cable goes, so with 5 the unit
// has received five whole records, which is the count the row gives to Downloaded.
FaultRow CablePulledAfterRecord(FaultRow row, int record) {
  row.lineEvent = {LineEvent::CablePulled, 0, 0, record};
  return row;
}

FaultRow OtherVersion(FaultRow row) {
  // Has to differ from the default in FaultRow: CheckRow then also expects the window to show this
  // text, and PrintTo mentions it.
  row.deviceVersion = "Version 24.3";
  return row;
}

// Zero is a real expectation: no record followed the "<", or the "<" was not sent. Rows that skip
// this function leave the count unset and it is not checked.
FaultRow Downloaded(FaultRow row, int records) {
  row.recordsDownloaded = records;
  return row;
}

FaultRow AnsweredNo(FaultRow row) {
  row.answerYes = false;
  return row;
}

// The row still runs under simulated time as well. Keep this off rows with a line event, which a
// real line cannot time.
FaultRow OverPty(FaultRow row) {
  row.overPty = true;
  return row;
}

// A time-out row's limit is the sum of the waits that run out. A silent read-back costs the
// store's 1-second pause and a 20-second poll wait, so 21 seconds with T set; a pulled cable adds
// no wait. The too-slow:9 and too-slow:11 rows sit on either side of the 10-second upload limit:
// the first succeeds within 9 seconds, the second times out.
std::vector<FaultRow> BuildMatrix() {
  using P = Phase;
  const bool T = true;  // ends by a time-out
  // What a finished store shows, in order. A finished read shows nothing, hence the empty lists of
  // the succeeding read rows.
  const std::vector<Shown> stored{kStoreQuestion, kVerified};
  return {
      // READ from Device: a well-behaved unit, then the version exchange of
      // the button entry.
      Succeeding(Read("CompleteUnit", P::Upload, "", {})),
      Read("VersionSilent", P::VersionExchange, "silent", {kReadNoReady}, 10, T),
      SilentFrom(Read("VersionSilentAfterReady", P::VersionExchange, "", {kReadNoVersion}, 5, T),
                 '^'),
      // The record and its marker found waiting together: a PC that was busy
      // for a moment sees a well-paced unit so.
      OverPty(Succeeding(Read("VersionGlued", P::VersionExchange, "glued-version", {}))),
      OtherVersion(Read("VersionOther", P::VersionExchange, "", {kReadOtherVersion})),
      // A pulled cable: the read ends quietly, at once.
      CablePulledAt(Read("VersionCablePulled", P::VersionExchange, "", {}), '^'),
      Succeeding(Read("VersionNoise", P::VersionExchange, "noise", {})),
      Succeeding(Read("VersionDoubleMarks", P::VersionExchange, "double-marks:0", {})),
      // READ from Device: the parameter phase.
      SilentFrom(Read("UploadSilent", P::Upload, "", {kReadNoReady}, 20, T), '?', '^'),
      Read("UploadStopAfter0", P::Upload, "stop-after:0", {kReadUploadTimeOut}, 10, T),
      Read("UploadStopAfter10", P::Upload, "stop-after:10", {kReadUploadTimeOut}, 10, T),
      Read("UploadStopAfter23", P::Upload, "stop-after:23", {kReadUploadTimeOut}, 10, T),
      Read("UploadStopAfter24", P::Upload, "stop-after:24", {kReadUploadTimeOut}, 10, T),
      Read("UploadEarlyEnd0", P::Upload, "early-end:0", {kReadUploadOutOfOrder}),
      OverPty(Read("UploadEarlyEnd23", P::Upload, "early-end:23", {kReadUploadOutOfOrder})),
      Read("UploadWrongEnd", P::Upload, "wrong-end", {kReadUploadOutOfOrder}),
      CablePulledAt(Read("UploadPollCablePulled", P::Upload, "", {}), '?', '^'),
      Read("UploadHangUp0", P::Upload, "hang-up:0", {}),
      OverPty(Read("UploadHangUp12", P::Upload, "hang-up:12", {})),
      Read("UploadTooSlow11", P::Upload, "too-slow:11", {kReadUploadTimeOut}, 10, T),
      Succeeding(Read("UploadSlowButInTime9", P::Upload, "too-slow:9", {}, 9)),

      // STORE into Device: its own version exchange.
      OverPty(Succeeding(Store("CompleteUnit", P::ReadBack, "", stored, kPause))),
      AnsweredNo(Store("VersionAnsweredNo", P::VersionExchange, "", {kStoreQuestion})),
      Store("VersionSilent", P::VersionExchange, "silent", {kStoreNoReady, kStoreNotUploaded}, 5,
            T),
      SilentFrom(Store("VersionSilentAfterReady", P::VersionExchange, "",
                       {kStoreNoVersion, kStoreNotUploaded}, 5, T),
                 '^'),
      Succeeding(Store("VersionGlued", P::VersionExchange, "glued-version", stored, kPause)),
      CablePulledAt(Store("VersionCablePulled", P::VersionExchange, "", {kStoreNotUploaded}), '^'),
      OverPty(OtherVersion(Store("VersionOther", P::VersionExchange, "", {kStoreOtherVersion}))),
      Succeeding(Store("VersionNoise", P::VersionExchange, "noise", stored, kPause)),
      Succeeding(Store("VersionDoubleMarks", P::VersionExchange, "double-marks:0", stored, kPause)),
      // STORE into Device: the download.
      Downloaded(SilentFrom(Store("DownloadSilent", P::Download, "",
                                  {kStoreQuestion, kStoreDownloadNoReady}, 5, T),
                            '?', '^'),
                 0),
      Downloaded(Store("DownloadNeverReady", P::Download, "never-ready",
                       {kStoreQuestion, kStoreRecordTimeOut}, 5, T),
                 0),
      Downloaded(Store("DownloadStopAfter0", P::Download, "stop-after:0",
                       {kStoreQuestion, kStoreRecordTimeOut}, 5, T),
                 0),
      Downloaded(Store("DownloadStopAfter10", P::Download, "stop-after:10",
                       {kStoreQuestion, kStoreRecordTimeOut}, 5, T),
                 10),
      Downloaded(Store("DownloadStopAfter23", P::Download, "stop-after:23",
                       {kStoreQuestion, kStoreRecordTimeOut}, 5, T),
                 23),
      // A pulled cable: before "<" the store ends as when the version could
      // not be had; once records flow, as a record time-out, at once.
      Downloaded(CablePulledAt(Store("DownloadPollCablePulled", P::Download, "",
                                     {kStoreQuestion, kStoreNotUploaded}),
                               '?', '^'),
                 0),
      Downloaded(CablePulledAfterRecord(Store("DownloadCablePulledAfterRecord5", P::Download, "",
                                              {kStoreQuestion, kStoreRecordTimeOut}),
                                        5),
                 5),
      Downloaded(
          Store("DownloadHangUp0", P::Download, "hang-up:0", {kStoreQuestion, kStoreRecordTimeOut}),
          0),
      OverPty(Downloaded(Store("DownloadHangUp12", P::Download, "hang-up:12",
                               {kStoreQuestion, kStoreRecordTimeOut}),
                         12)),
      OverPty(
          Succeeding(Store("DownloadDoubleMarks1", P::Download, "double-marks:1", stored, kPause))),
      Succeeding(Store("DownloadDoubleMarks24", P::Download, "double-marks:24", stored, kPause)),
      // STORE into Device: the read-back after a complete download. A
      // read-back that did not complete never lets Verify compare.
      SilentFrom(Store("ReadBackSilent", P::ReadBack, "",
                       {kStoreQuestion, kReadNoReady, kNotVerified}, kPause + 20, T),
                 '?', '<'),
      Store("ReadBackStopAfter24", P::ReadBack, "stop-after:24",
            {kStoreQuestion, kReadUploadTimeOut, kNotVerified}, kPause + 10, T),
      Store("ReadBackEarlyEnd0", P::ReadBack, "early-end:0",
            {kStoreQuestion, kReadUploadOutOfOrder, kNotVerified}, kPause),
      Store("ReadBackEarlyEnd23", P::ReadBack, "early-end:23",
            {kStoreQuestion, kReadUploadOutOfOrder, kNotVerified}, kPause),
      Store("ReadBackWrongEnd", P::ReadBack, "wrong-end",
            {kStoreQuestion, kReadUploadOutOfOrder, kNotVerified}, kPause),
      CablePulledAt(
          Store("ReadBackPollCablePulled", P::ReadBack, "", {kStoreQuestion, kNotVerified}, kPause),
          '?', '<'),
      Store("ReadBackHangUp24", P::ReadBack, "hang-up:24", {kStoreQuestion, kNotVerified}, kPause),
      Store("ReadBackTooSlow11", P::ReadBack, "too-slow:11",
            {kStoreQuestion, kReadUploadTimeOut, kNotVerified}, kPause + 10, T),
  };
}

const char* CommandName(Command command) {
  return command == Command::Read ? "READ" : "STORE";
}

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::VersionExchange:
      return "version exchange";
    case Phase::Upload:
      return "upload";
    case Phase::Download:
      return "download";
    case Phase::ReadBack:
      return "read-back";
  }
  // Reached only by a value outside the enumerators. Without a default label, a compiler with
  // switch warnings can point out a phase added later.
  return "?";
}

}  // namespace

// GoogleTest finds this overload through the argument's namespace and uses it when a comparison
// fails. The quotes make leading and trailing spaces visible.
void PrintTo(const Shown& shown, std::ostream* os) {
  *os << '"' << shown.title << "\" | \"" << shown.prompt << '"';
}

// Prints mainly what departs from a plain run. ReadUploadSilent gives: READ, upload, fault "none",
// falls silent at "?" after "^".
void PrintTo(const FaultRow& row, std::ostream* os) {
  *os << CommandName(row.command) << ", " << PhaseName(row.phase) << ", fault \""
      << (row.fault.empty() ? "none" : row.fault) << "\"";
  if (row.deviceVersion != "Version 24.2") *os << ", version \"" << row.deviceVersion << "\"";
  if (row.lineEvent.what != LineEvent::None) {
    *os << (row.lineEvent.what == LineEvent::FallsSilent ? ", falls silent" : ", cable pulled");
    // Tested before the character, as EventfulLink does, so the text names the trigger that
    // applies.
    if (row.lineEvent.onRecord > 0)
      *os << " after record " << row.lineEvent.onRecord;
    else
      *os << " at \"" << row.lineEvent.on << "\"";
    if (row.lineEvent.after != 0) *os << " after \"" << row.lineEvent.after << "\"";
  }
}

const std::vector<FaultRow>& FaultMatrix() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<FaultRow> rows = BuildMatrix();
  return rows;
}

std::vector<FaultRow> PtyRows() {
  std::vector<FaultRow> rows;
  for (const auto& row : FaultMatrix())
    if (row.overPty) rows.push_back(row);
  return rows;
}

// The row's line event is not carried over, as the link plays it and not the unit.
sim::DeviceOptions DeviceOptionsFor(const FaultRow& row, double gapSeconds) {
  sim::DeviceOptions options;
  options.version = row.deviceVersion;
  options.gapSeconds = gapSeconds;
  options.answerSeconds = gapSeconds / 2;
  if (!row.fault.empty()) {
    const auto mode = sim::ParseFaultMode(row.fault);
    // Stops on a misspelt fault text, which would otherwise leave the options without the fault
    // the row is about.
    if (!mode) throw std::invalid_argument("not a fault mode: " + row.fault);
    options.fault = *mode;
  }
  return options;
}

// Widens the latest allowed end, not the earliest, so a row that stops early leaves some unused.
// With a gap of 0.005 seconds a read gets 30 x 0.005 + 0.2 = 0.35 seconds and a store 55 x 0.005 +
// 0.3 = 0.575. If a command gains a poll or a paced answer, the factors must grow with it.
double PacingAllowance(Command command, double gapSeconds) {
  constexpr double kTick = 0.1;
  // Read: the version record and its marker, 24 records and their marker,
  // and two polls. Store: the version answer, a "!" before each record, the
  // read-back, and three polls. A few pauses more for doubled marks.
  return command == Command::Read ? 30 * gapSeconds + 2 * kTick : 55 * gapSeconds + 3 * kTick;
}

// A row in the read-back phase has had its whole download, so the unit holds the new values even
// if the command fails. Success covers rows of other phases, such as StoreVersionGlued. A download
// cut off after 23 records counts as not stored.
bool UnitHoldsGreenArea(const FaultRow& row) {
  return row.command == Command::Store && (row.succeeds || row.phase == Phase::ReadBack);
}

// Holds for both commands, since a successful store ends with a read-back that fills the Yellow
// Area.
bool YellowAreaFilled(const FaultRow& row) {
  return row.succeeds;
}

}  // namespace dialset::test
