#pragma once
#include <QByteArray>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>

class QPdfWriter;
class QTextDocument;

namespace dialset {

// What every report DialSet writes shares: an A4 page without the writer's
// own margins (each report keeps its margins itself), its title, and text
// without ligatures.
void SetUpA4(QPdfWriter& writer, const QString& title);

// The PDF that `draw` makes on a writer set up by SetUpA4.
QByteArray PdfOnA4(const QString& title, const std::function<void(QPdfWriter&)>& draw);

// Latin text needs no shaping; without it the font's ligatures stay off, so
// "fi" stays two letters for whoever searches or copies the report.
void WithoutShaping(QTextDocument& document);

// The letters, digits, "-" and "_" of `text`, at most `longest` of them: a
// part of a suggested file name that no name from a unit, a plan or a history
// file can lead elsewhere.
std::string FileNamePart(const std::string& text, size_t longest);

// Writes `bytes` to `path` through a temporary file beside it, so a failed
// write leaves what was there. Empty when it worked, else the reason.
std::string WriteWhole(const std::filesystem::path& path, const QByteArray& bytes);

}  // namespace dialset
