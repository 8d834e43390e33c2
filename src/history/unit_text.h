#pragma once
#include <QString>
#include <string>

namespace dialset {

// The unit's records and texts travel as single bytes, one a character;
// Latin-1 keeps every byte as it came, both ways.
inline QString UnitText(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
inline std::string UnitBytes(const QString& text) {
  return text.toLatin1().toStdString();
}

// The PC's own texts (times, names, labels, paths, words) are UTF-8, both ways.
inline QString PcText(const std::string& utf8) {
  return QString::fromStdString(utf8);
}
inline std::string PcBytes(const QString& text) {
  return text.toStdString();
}

// A unit's single-byte text for a file written in UTF-8 (the CSV, the reports).
inline std::string UnitUtf8(const std::string& latin1) {
  return UnitText(latin1).toUtf8().toStdString();
}

// For a report's HTML: the unit's single-byte texts, and the PC's own
// (times, the port's device, the labels, names) in UTF-8, escaped.
inline QString UnitHtml(const std::string& latin1) {
  return UnitText(latin1).toHtmlEscaped();
}
inline QString Html(const std::string& utf8) {
  return PcText(utf8).toHtmlEscaped();
}

}  // namespace dialset
