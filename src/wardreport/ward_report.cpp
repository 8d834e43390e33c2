/*
 * Turns a ward's rooms into a PDF for signing and a CSV for a spreadsheet. For the PDF the rooms
 * become HTML, the HTML becomes laid-out documents, and these are drawn page by page on one writer
 * with a footer under each page. The CSV is built straight from the same rooms, without the HTML.
 * Both take a room's digest from DigestOf, so paper and spreadsheet show the same value. Nothing
 * is kept between calls, and the report is only read.
 */
#include "wardreport/ward_report.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <memory>

#include "commands/records_digest.h"
#include "history/csv_export.h"
#include "history/unit_text.h"
#include "historyreport/pdf_document.h"
#include "historyreport/report.h"
#include "historyreport/report_html.h"

namespace dialset {

namespace {

// The ward's rows may wrap: its columns share the page.
QString Row(const QStringList& cells, const char* tag = "td") {
  return HtmlRow(cells, CellWrap::AsNeeded, tag);
}

// Each text is escaped before markup goes round it, so Bold comes last; escaping afterwards would
// print its tags as text. A reason left on a room that has not failed is not shown.
QString Verdict(const WardReportRoom& room) {
  QString verdict = Html(RowStateWord(room.state));
  if (room.state == RowState::Failed && !room.reason.empty())
    verdict += QStringLiteral(": ") + UnitHtml(room.reason);
  if (room.state == RowState::Verified) verdict = Bold(verdict);
  return verdict;
}

// Who stored it, and the server's login beside it when another PC sent it:
// the login is the server's word, the name only what the event claims.
QString StoredBy(const WardReportRoom& room) {
  QString who = Html(room.technician);
  if (!room.sentBy.empty()) who += QStringLiteral(" (sent by ") + Html(room.sentBy) + ")";
  return who;
}

// The proof on paper: each verified room's digest of the records its unit
// gave back, in a table of its own so that the rooms' table keeps its
// columns, the digest never split, to be read aloud in its four groups.
QString DigestTable(const WardReport& report) {
  QString rows;
  for (const WardReportRoom& room : report.rooms) {
    // Rooms that are not verified, or have no stored event, give an empty digest and get no row
    // here, though the rooms' table still lists them.
    const std::string digest = DigestOf(room);
    if (digest.empty()) continue;
    rows += Row({QString::number(room.row), UnitHtml(room.room), UnitHtml(room.serial),
                 QStringLiteral("<span style='white-space: nowrap'><tt>") + Html(digest) +
                     QStringLiteral("</tt></span>")});
  }
  // With no digest at all the heading and introduction go too, and the summary ends after the
  // rooms' table.
  if (rows.isEmpty()) return {};
  return QStringLiteral(
             "<p>&nbsp;</p><p>Digest of the 24 records each unit gave back (the first 16 hex "
             "digits "
             "of their SHA-256; <i>dialset-cli read</i> prints it again for the unit):</p>") +
         RuledTable(Row({QStringLiteral("Row"), QStringLiteral("Room"),
                         QStringLiteral("Serial number"), QStringLiteral("Digest")},
                        "th") +
                        rows,
                    "font-size: 8pt", false);
}

// A room or serial number that starts with a digit, marked as text as a
// phone number is: a spreadsheet would take 0204 for the number 204.
std::string NumberLikeCell(const std::string& utf8) {
  // Room 0204 becomes '0204 here. A text with any other first character, or none, goes through
  // SpreadsheetText instead.
  if (!utf8.empty() && utf8[0] >= '0' && utf8[0] <= '9') return "'" + utf8;
  return SpreadsheetText(utf8);
}

// Millimetres as the writer's device pixels.
double Pixels(const QPdfWriter& writer, double millimetres) {
  // An inch is 25.4 mm and the resolution is in dots per inch: at 1200 dpi, 20 mm give about 945
  // pixels.
  return millimetres / 25.4 * writer.resolution();
}

// What ends every page: who worked, the page's number and the two signatures.
void DrawFooter(QPainter& painter, const QPdfWriter& writer, const QRectF& footer,
                const WardReport& report, int page, int pages) {
  // The footer's font and pen are undone at the end, so they do not carry over into the next
  // page's drawing.
  painter.save();
  QFont font(QStringLiteral("sans-serif"));
  font.setPointSizeF(8);
  font.setStyleStrategy(QFont::PreferNoShaping);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawLine(footer.topLeft(), footer.topRight());
  const double line = Pixels(writer, 5);
  // Without a name the footer leaves a line to write one on by hand.
  const QString technician = report.technician.empty()
                                 ? QStringLiteral("______________________________")
                                 : QString::fromStdString(report.technician);
  const QString plan = QString::fromStdString(report.planName);
  QRectF first(footer.left(), footer.top() + Pixels(writer, 1.5), footer.width(), line);
  painter.drawText(first, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QStringLiteral("Technician: ") + technician);
  painter.drawText(
      first, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
      QStringLiteral("Ward report %1 \u2014 page %2 of %3").arg(plan).arg(page).arg(pages));
  // 2.2 line heights are 11 mm, so 6 mm stay free between the two lines of text for the
  // signatures.
  QRectF second = first.translated(0, line * 2.2);
  QRectF left = second;
  left.setWidth(footer.width() / 2);
  QRectF right = left.translated(footer.width() / 2, 0);
  painter.drawText(left, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QStringLiteral("Technician's signature: ____________________"));
  painter.drawText(right, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QStringLiteral("Facility's signature: ____________________"));
  painter.restore();
}

// The document keeps a pointer to the writer as its paint device, so the writer must outlive it.
std::unique_ptr<QTextDocument> Laid(const QString& html, QPdfWriter& writer, const QSizeF& body) {
  auto document = std::make_unique<QTextDocument>();
  // Laid out for the writer itself, so that point sizes are the page's.
  document->documentLayout()->setPaintDevice(&writer);
  document->setHtml(html);
  WithoutShaping(*document);
  // The page size is the body's, in the writer's pixels. It cuts the text into strips of that
  // height, which pageCount() counts and WardReportPdf draws one by one.
  document->setPageSize(body);
  return document;
}

}  // namespace

std::string DigestOf(const WardReportRoom& room) {
  // Both tests are needed: a room can be marked verified and yet carry no event, and the next line
  // reads through the optional.
  if (room.state != RowState::Verified || !room.store) return {};
  return RecordsDigest(room.store->event.received);
}

QString WardSummaryHtml(const WardReport& report) {
  int verified = 0;
  // The comparison adds 1 or 0, so three verified rooms among five print as "3 of 5".
  for (const WardReportRoom& room : report.rooms) verified += room.state == RowState::Verified;
  QString html = QStringLiteral("<h2>DialSet ward report</h2>");
  html += QStringLiteral("<table cellpadding='3'>");
  // Html is for the UTF-8 texts and UnitHtml for the single-byte ones, as the header sorts them.
  // Swapping the two would garble characters beyond ASCII.
  html += Row({QStringLiteral("Plan"), Html(report.planName)});
  html += Row({QStringLiteral("Facility"), UnitHtml(report.facility)});
  html += Row({QStringLiteral("Written on (the PC's clock)"), Html(report.written)});
  html += Row({QStringLiteral("Rooms verified"),
               QStringLiteral("%1 of %2").arg(verified).arg(report.rooms.size())});
  html += QStringLiteral("</table><p></p>");
  QString rooms =
      Row({QStringLiteral("Row"), QStringLiteral("Room"), QStringLiteral("Serial number"),
           QStringLiteral("Verdict"), QStringLiteral("Time"), QStringLiteral("Unit's version"),
           QStringLiteral("Technician")},
          "th");
  for (const WardReportRoom& room : report.rooms)
    rooms += Row({QString::number(room.row), UnitHtml(room.room), UnitHtml(room.serial),
                  Verdict(room), Html(room.time), UnitHtml(room.unitVersion), StoredBy(room)});
  html += RuledTable(rooms, "font-size: 8pt");
  return ReportDocument(html + DigestTable(report));
}

QByteArray WardReportPdf(const WardReport& report) {
  return PdfOnA4(QStringLiteral("DialSet ward report"), [&](QPdfWriter& writer) {
    // Only the size of the paint area is taken: the painter's origin already lies at that area's
    // corner, so its offset on the sheet must not be added again.
    const QRectF page(QPointF(0, 0),
                      writer.pageLayout().paintRectPixels(writer.resolution()).size());
    const double margin = Pixels(writer, 20);
    const double footerHeight = Pixels(writer, 20);
    // The footer's 20 mm come off the body's height. In a paint area 297 mm high the body gets 237
    // mm, from 20 to 257; the footer follows after a gap of 4 mm, from 261 to 277, where the
    // bottom margin begins.
    const QRectF body(margin, margin, page.width() - 2 * margin,
                      page.height() - 2 * margin - footerHeight);
    const QRectF footer(margin, body.bottom() + Pixels(writer, 4), body.width(),
                        footerHeight - Pixels(writer, 4));

    // The summary, then each verified room's report, each from a new page.
    std::vector<std::unique_ptr<QTextDocument>> parts;
    parts.push_back(Laid(WardSummaryHtml(report), writer, body.size()));
    // This is the same condition as in DigestOf, so a room whose report follows is also one whose
    // digest is taken.
    for (const WardReportRoom& room : report.rooms)
      if (room.state == RowState::Verified && room.store)
        parts.push_back(Laid(ReportHtml(*room.store), writer, body.size()));
    // Every footer prints the total, so all parts are laid out and counted before the first page
    // is drawn.
    int pages = 0;
    for (const auto& part : parts) pages += part->pageCount();

    QPainter painter(&writer);
    // Runs on across the parts: a summary of two pages and two reports of one page each are
    // numbered 1 to 4.
    int number = 0;
    for (const auto& part : parts) {
      for (int p = 0; p < part->pageCount(); ++p) {
        // The writer opens with a page ready; a newPage() before the first one would leave a blank
        // sheet in front.
        if (number > 0) writer.newPage();
        ++number;
        painter.save();
        // Moves the document up by the strips already printed. For p = 1 the strip from one body
        // height to two lands exactly on the body, and the clip keeps lines of the neighbouring
        // strips out of the margins and footer.
        painter.translate(body.left(), body.top() - p * body.height());
        const QRectF shown(0, p * body.height(), body.width(), body.height());
        painter.setClipRect(shown);
        part->drawContents(&painter, shown);
        // Takes back the shift and the clip before the footer, which is placed in page coordinates
        // and would otherwise be cut away.
        painter.restore();
        DrawFooter(painter, writer, footer, report, number, pages);
      }
    }
    // Painting ends while the writer and the laid-out documents still exist, before control
    // returns to PdfOnA4.
    painter.end();
  });
}

std::string WardReportCsv(const WardReport& report) {
  // The cells come made safe for a spreadsheet.
  const auto add = [](std::string& csv, const std::vector<std::string>& cells) {
    // Quoting comes last, on the cell as it will stand, so the marks added against formulas end up
    // inside the quoted field.
    for (size_t i = 0; i < cells.size(); ++i) csv += (i ? "," : "") + CsvField(cells[i]);
    csv += "\r\n";
  };
  const auto safe = [](std::vector<std::string> cells) {
    for (std::string& cell : cells) cell = SpreadsheetText(cell);
    return cells;
  };
  std::string csv;
  add(csv, safe({"Row", "RoomNr", "SerialNr", "State", "Why", "Time", "Unit version", "Technician",
                 "Event", "PC", "Sent by", "Digest"}));
  for (const WardReportRoom& room : report.rooms) {
    // The cells follow the header's order, and a new column has to go into both lists. Room and
    // serial number stay blank here because they are filled in below by their own rule. The
    // event's id is written for any room with a store, the digest only for a verified one.
    std::vector<std::string> cells =
        safe({std::to_string(room.row), "", "", RowStateWord(room.state), UnitUtf8(room.reason),
              room.time, UnitUtf8(room.unitVersion), room.technician,
              room.store ? room.store->uuid : std::string(), room.pc, room.sentBy, DigestOf(room)});
    cells[1] = NumberLikeCell(UnitUtf8(room.room));
    cells[2] = NumberLikeCell(UnitUtf8(room.serial));
    add(csv, cells);
  }
  return csv;
}

std::string WriteWardReportPdf(const WardReport& report, const std::filesystem::path& path) {
  return WriteWhole(path, WardReportPdf(report));
}

std::string WriteWardReportCsv(const WardReport& report, const std::filesystem::path& path) {
  const std::string csv = WardReportCsv(report);
  // The length is passed along, so a zero byte in a cell would not cut the file short.
  return WriteWhole(path, QByteArray(csv.data(), static_cast<qsizetype>(csv.size())));
}

std::string WardReportFileName(const WardReport& report, const std::string& extension) {
  constexpr size_t kLongest = 40;
  const std::string kept = FileNamePart(report.planName, kLongest);
  // A plan name of which nothing is kept gives plain "ward-report.pdf", with no dash left hanging.
  return "ward-report" + (kept.empty() ? std::string() : "-" + kept) + "." + extension;
}

}  // namespace dialset
