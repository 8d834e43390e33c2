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

}  // namespace dialset
