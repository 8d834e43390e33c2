#pragma once
#include <QString>
#include <QStringList>

namespace dialset {

// The pieces of HTML every report of DialSet is made of (a STORE's
// commissioning report, the ward report), for a QTextDocument: one set, so
// that the reports look alike and change together.

// Whether a row's cells may wrap. A phone number or a name split over two
// lines reads as two, so a STORE's report never wraps; the ward's summary
// lets its columns share the page.
enum class CellWrap { AsNeeded, Never };

// One row of `cells`, each in a `tag` ("td", or "th" for a heading).
QString HtmlRow(const QStringList& cells, CellWrap wrap, const char* tag = "td");

// A table with ruled cells holding `rows`, with `style` (e.g. a font size);
// across the page's width unless `fullWidth` is false.
QString RuledTable(const QString& rows, const char* style = "", bool fullWidth = true);

// A whole document around `body`, in the reports' font.
QString ReportDocument(const QString& body);

// `html` in bold.
QString Bold(const QString& html);

}  // namespace dialset
