#include "historyreport/report.h"

#include <QPdfWriter>
#include <QTextDocument>

#include "commands/records_digest.h"
#include "history/event_configuration.h"
#include "history/event_words.h"
#include "history/unit_text.h"
#include "historyreport/pdf_document.h"
#include "historyreport/report_html.h"

namespace dialset {

namespace {

QString Words(const UnitConfiguration& unit, FieldId id) {
  return UnitHtml(ValueInWords(FieldOf(id).kind, TextOf(unit, id)));
}

// Every row of a STORE's report: a phone number or a name split over two
// lines reads as two.
QString Row(const QStringList& cells, const char* tag = "td") {
  return HtmlRow(cells, CellWrap::Never, tag);
}

// One line a full call source: its numbers, delay, redial, silent, light and priority.
QString SourceTable(const UnitConfiguration& unit) {
  QStringList head{QStringLiteral("Source")};
  for (int m = 0; m < kSourceMemberCount; ++m)
    head << Html(MemberLabel(static_cast<SourceMember>(m)));
  QString rows = Row(head, "th");
  for (int s = 0; s < kFullSourceCount; ++s) {
    const auto source = static_cast<CallSource>(s);
    QStringList cells{Html(SourceLabel(source))};
    for (int m = 0; m < kSourceMemberCount; ++m)
      cells << Words(unit, SourceField(source, static_cast<SourceMember>(m)));
    rows += Row(cells);
  }
  // Nine columns that never wrap: a size smaller keeps them within the page.
  return RuledTable(rows, "font-size: 8pt");
}

// A setting a line, with its name.
QString SettingsTable(const UnitConfiguration& unit, ReaderList list) {
  QString rows;
  for (FieldId id : ReaderOrder(list))
    rows += Row({Html(FieldLabel(FieldOf(id))), Words(unit, id)});
  return RuledTable(rows);
}

// The digest of what the unit gave back, which `dialset-cli read` prints
// again for the unit later; no row when the unit gave back no whole upload.
QString DigestRow(const DeviceEvent& event) {
  const std::string digest = RecordsDigest(event.received);
  if (digest.empty()) return {};
  return Row({QStringLiteral("Digest of the 24 records read back"),
              QStringLiteral("<tt>") + Html(digest) + QStringLiteral("</tt>")});
}

}  // namespace

QString ReportHtml(const StoredEvent& stored) {
  const DeviceEvent& event = stored.event;
  const UnitConfiguration unit = ConfigurationOf(event);
  QString html = QStringLiteral("<h2>DialSet commissioning report</h2>");
  html += RuledTable(
      Row({QStringLiteral("Facility"), UnitHtml(stored.facility)}) +
      Row({QStringLiteral("Room"), UnitHtml(stored.room)}) +
      Row({QStringLiteral("Serial number"), UnitHtml(stored.serial)}) +
      Row({QStringLiteral("Stored on (the PC's clock)"),
           Html(stored.timeLocal) + QStringLiteral(" &nbsp; (UTC ") + Html(stored.timeUtc) +
               QStringLiteral(")")}) +
      Row({QStringLiteral("Unit's software version"), UnitHtml(event.unitVersion)}) +
      Row({QStringLiteral("Port"), Html(PortText(event))}) +
      Row({QStringLiteral("Records sent"), QStringLiteral("%1 of 24").arg(event.sentCount)}) +
      Row({Bold(QStringLiteral("Verdict")), Bold(Html(VerdictLine(event)))}) + DigestRow(event));

  html += QStringLiteral("<h3>Call sources</h3>") + SourceTable(unit);
  html += QStringLiteral("<h3>Presence, maintenance and cancel</h3>") +
          SettingsTable(unit, ReaderList::ReportPresence);
  html += QStringLiteral("<h3>Various delays</h3>") + SettingsTable(unit, ReaderList::ReportDelays);
  html += QStringLiteral("<h3>Installation date as the unit holds it</h3>") +
          SettingsTable(unit, ReaderList::ReportDate);

  // The technician who did the work, when a name was kept then; the line stays
  // for a name written by hand either way.
  html +=
      QStringLiteral(
          "<p>&nbsp;</p><table width='100%' cellpadding='6'>"
          "<tr><td width='50%'>Technician's name: ") +
      Html(stored.technician) +
      QStringLiteral(
          "</td><td>Signature:</td></tr>"
          "<tr><td>______________________________</td><td>______________________________</td></tr>"
          "</table>");
  return ReportDocument(html);
}

QByteArray ReportPdf(const StoredEvent& stored) {
  return PdfOnA4(QStringLiteral("DialSet commissioning report"), [&](QPdfWriter& writer) {
    // The document adds its own margin of 2 cm when it prints.
    QTextDocument document;
    document.setHtml(ReportHtml(stored));
    WithoutShaping(document);
    document.print(&writer);
  });
}

std::string ReportFileName(const StoredEvent& stored) {
  // No more than a field of the unit holds, whatever the history file says.
  constexpr size_t kLongestPart = 24;
  const auto part = [](const std::string& text) {
    const std::string kept = FileNamePart(text, kLongestPart);
    return kept.empty() ? kept : kept + "-";
  };
  return "report-" + part(stored.facility) + part(stored.room) + std::to_string(stored.id) + ".pdf";
}

std::string WriteReport(const StoredEvent& stored, const std::filesystem::path& path) {
  return WriteWhole(path, ReportPdf(stored));
}

}  // namespace dialset
