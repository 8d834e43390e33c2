#include "plan/plan_identity.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QUuid>

#include "model/field_table.h"
#include "plan/plan_file.h"

namespace dialset {

namespace {

const QUuid& PlansNamespace() {
  static const QUuid kPlans = QUuid::fromString(u"{6f1d3c52-8a0e-4d5b-9b61-2c7e4f0a9d13}");
  return kPlans;
}

std::string UuidOf(QCryptographicHash& hash) {
  return QUuid::createUuidV5(PlansNamespace(), hash.result())
      .toString(QUuid::WithoutBraces)
      .toStdString();
}

// Each piece with its length in front, so no two lists of pieces hash alike.
void Add(QCryptographicHash& hash, std::string_view bytes) {
  hash.addData(QByteArray::number(static_cast<qulonglong>(bytes.size())));
  hash.addData(QByteArrayView(":"));
  hash.addData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// A line break inside a quoted cell is one line break, however written.
std::string LineBreaksAsLf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

}  // namespace

std::string PlanContentUuid(const CsvTable& table, const UnitConfiguration& templateValues) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  Add(hash, "plan content 1");
  for (const CsvRow& row : table.rows) {
    // Cells left empty at a row's end are no content: one program writes
    // their separators, another does not.
    size_t used = row.cells.size();
    while (used > 0 && row.cells[used - 1].text.empty()) --used;
    Add(hash, "row " + std::to_string(row.number) + " " + std::to_string(used));
    for (size_t c = 0; c < used; ++c) Add(hash, LineBreaksAsLf(row.cells[c].text));
  }
  UnitConfiguration values = templateValues;
  for (const Field& field : Fields()) {
    // A room's installation date is the day it is stored, never the template's.
    if (field.kind == FieldKind::DateIndex) continue;
    Add(hash, PlanColumnName(field));
    Add(hash, TextOf(values, field.id));
  }
  return UuidOf(hash);
}

std::string PlanBytesUuid(const std::string& planBytes, const std::string& templateBytes) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  Add(hash, planBytes);
  Add(hash, templateBytes);
  return UuidOf(hash);
}

std::string PlanRunUuid(const std::string& contentUuid, int run) {
  if (run <= 1) return contentUuid;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  Add(hash, contentUuid);
  Add(hash, "run " + std::to_string(run));
  return UuidOf(hash);
}

}  // namespace dialset
