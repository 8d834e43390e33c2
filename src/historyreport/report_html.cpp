/*
 * Builds report HTML as strings, from cells to rows to a table to the whole document; texts go in
 * as given, so callers must escape them first.
 */
#include "historyreport/report_html.h"

namespace dialset {

QString HtmlRow(const QStringList& cells, CellWrap wrap, const char* tag) {
  const QString cell = wrap == CellWrap::Never
                           ? QStringLiteral("<%1 style='white-space: nowrap'>%2</%1>")
                           : QStringLiteral("<%1>%2</%1>");
  QString row = QStringLiteral("<tr>");
  // Tag and text go in with one call, so a "%1" inside a cell's text stays as it is.
  for (const QString& text : cells) row += cell.arg(QString::fromLatin1(tag), text);
  return row + QStringLiteral("</tr>");
}

QString RuledTable(const QString& rows, const char* style, bool fullWidth) {
  // The rows are joined on after arg has run, so a percent sign in them is not taken for a
  // placeholder.
  return QStringLiteral("<table border='1' cellspacing='0' cellpadding='4'%1 style='%2'>")
             .arg(fullWidth ? QStringLiteral(" width='100%'") : QString(),
                  QString::fromLatin1(style)) +
         rows + QStringLiteral("</table>");
}

QString ReportDocument(const QString& body) {
  return QStringLiteral("<html><body style='font-family: sans-serif; font-size: 9pt'>") + body +
         QStringLiteral("</body></html>");
}

QString Bold(const QString& html) {
  return QStringLiteral("<b>") + html + QStringLiteral("</b>");
}

}  // namespace dialset
