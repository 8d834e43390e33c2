#include "commands/records_digest.h"

#include <QByteArray>
#include <QCryptographicHash>

#include "model/parameter_list.h"

namespace dialset {

std::string RecordsDigest(const std::vector<std::string>& records) {
  if (records.size() != static_cast<size_t>(kRecordCount)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const std::string& record : records)
    hash.addData(QByteArrayView(record.data(), static_cast<qsizetype>(record.size())));
  // 16 hex digits: 64 bits, more than enough to tell a changed unit, and
  // short enough to read over the telephone.
  constexpr int kDigits = 16;
  constexpr int kGroup = 4;
  const std::string hex = hash.result().toHex().left(kDigits).toStdString();
  std::string grouped;
  for (size_t at = 0; at < hex.size(); at += kGroup)
    grouped += (at ? " " : "") + hex.substr(at, kGroup);
  return grouped;
}

}  // namespace dialset
