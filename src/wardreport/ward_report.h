#pragma once
#include <QByteArray>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "plan/plan_ledger.h"

namespace dialset {

// One room of the ward as the report shows it. Room, serial number, the
// reason and the unit's version are single-byte texts, as the unit's and the
// plan's state keep them; the rest is UTF-8.
struct WardReportRoom {
  int row = 0;  // the plan's row, from 1
  std::string room;
  std::string serial;
  RowState state = RowState::Waiting;
  std::string reason;  // why it failed
  std::string time;    // when it reached its state, as the PC's clock showed it
  std::string unitVersion;
  std::string technician;  // who stored it
  // The verified STORE, whose commissioning report follows the summary.
  std::optional<StoredEvent> store;
  std::string pc;      // the PC that stored it
  std::string sentBy;  // the server's login that sent it, for an event of another PC
};

// The digest of the records the verified STORE read back (RecordsDigest);
// empty for a room without one.
std::string DigestOf(const WardReportRoom& room);

struct WardReport {
  std::string planName;    // UTF-8
  std::string facility;    // the unit's single-byte text
  std::string technician;  // who writes the report: printed on every page (UTF-8)
  std::string written;     // when, as the PC's clock shows it
  std::vector<WardReportRoom> rooms;
};

// The summary: a table of every room (room, serial number, verdict, time,
// unit's version, technician, the digest of the records read back) as HTML
// for a QTextDocument. Every text from a file or a unit is escaped, never
// taken as markup.
QString WardSummaryHtml(const WardReport& report);

// The ward report as a PDF on A4: the summary on the first pages, then each
// verified room's commissioning report on pages of its own. Every page ends
// with the technician's name, the page's number and lines for the signatures
// of the technician and of the facility. Needs a QGuiApplication (fonts).
QByteArray WardReportPdf(const WardReport& report);

// The ward's state as CSV (RFC 4180, UTF-8 throughout, CR LF): a header row,
// then one row a room. No cell runs as a formula in a spreadsheet, and a room
// or serial number that starts with a digit is marked as text, so that 0204
// keeps its zero.
std::string WardReportCsv(const WardReport& report);

// Write the PDF or the CSV to `path` through a temporary file beside it, so
// that a failed write leaves what was there. Empty when it worked, else why.
std::string WriteWardReportPdf(const WardReport& report, const std::filesystem::path& path);
std::string WriteWardReportCsv(const WardReport& report, const std::filesystem::path& path);

// A suggested file name, "ward-report-<plan>.pdf" (or ".csv"): the plan's name
// with every character but letters, digits, "-" and "_" left out.
std::string WardReportFileName(const WardReport& report, const std::string& extension);

}  // namespace dialset
