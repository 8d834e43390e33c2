#pragma once
#include <QByteArray>
#include <QString>
#include <filesystem>
#include <string>

#include "history/history_store.h"

namespace dialset {

// The commissioning report of a STORE event: the site, the PC's date and time
// of the store, the unit's version, the verdict, the digest of the records
// read back (RecordsDigest), every setting in words and a line for the
// technician's name and signature. As HTML for a QTextDocument.
QString ReportHtml(const StoredEvent& stored);

// The report as a PDF document on A4. Needs a QGuiApplication (fonts).
QByteArray ReportPdf(const StoredEvent& stored);

// The report's suggested file name, e.g. "report-StMary-204-12.pdf": the
// facility and room with every character but letters, digits, "-" and "_"
// left out, so that no name from a unit or a history file leads elsewhere.
std::string ReportFileName(const StoredEvent& stored);

// Writes the PDF to `path` through a temporary file beside it, so a failed
// write leaves what was there. Empty when it worked, else the reason.
std::string WriteReport(const StoredEvent& stored, const std::filesystem::path& path);

}  // namespace dialset
