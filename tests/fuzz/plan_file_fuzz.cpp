// The plan reader on arbitrary file contents: the encodings, the CSV
// splitter with its three separators, and the plan's check. What must
// always hold: no crash; the check lists at most kPlanProblemsListed
// problems, in file order, and counts the rest; a plan without problems has
// rooms, each given once, every value one that typing could have given and
// every room passing the checks before a store; and a table read without a
// fault, written back as UTF-8 with every cell quoted and the same
// separator, reads as the same cells.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz_require.h"
#include "model/defaults.h"
#include "model/store_checks.h"
#include "model/value_gate.h"
#include "plan/plan_csv.h"
#include "plan/plan_file.h"

namespace dialset::fuzz {
namespace {

constexpr CalendarDate kToday{2026, 12, 14};

std::string Utf8Of(const std::string& latin1) {
  std::string out;
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

std::string WrittenBack(const CsvTable& table) {
  std::string out;
  for (const CsvRow& row : table.rows) {
    for (size_t c = 0; c < row.cells.size(); ++c) {
      if (c > 0) out += table.separator;
      out += '"';
      for (const char ch : Utf8Of(row.cells[c].text)) {
        if (ch == '"') out += '"';
        out += ch;
      }
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

void CheckTable(const CsvTable& table) {
  int last = 0;
  for (const CsvRow& row : table.rows) {
    FUZZ_REQUIRE(row.number > last);
    last = row.number;
    bool blank = true;
    for (const CsvCell& cell : row.cells) blank = blank && cell.text.empty();
    FUZZ_REQUIRE(!blank);
  }
  FUZZ_REQUIRE(table.separator == ',' || table.separator == ';' || table.separator == '\t');
  if (!table.error.empty()) {
    FUZZ_REQUIRE(table.errorRow >= 1 && table.errorColumn >= 1);
    return;
  }
  const CsvTable again = ReadCsv(WrittenBack(table), IsPlanColumn);
  FUZZ_REQUIRE(again.error.empty());
  FUZZ_REQUIRE(again.rows.size() == table.rows.size());
  if (!table.rows.empty() && table.rows.front().cells.size() > 1)
    FUZZ_REQUIRE(again.separator == table.separator);
  for (size_t r = 0; r < table.rows.size(); ++r) {
    FUZZ_REQUIRE(again.rows[r].cells.size() == table.rows[r].cells.size());
    for (size_t c = 0; c < table.rows[r].cells.size(); ++c)
      FUZZ_REQUIRE(again.rows[r].cells[c].text == table.rows[r].cells[c].text);
  }
}

void CheckPlan(const Plan& plan, const CsvTable& table) {
  FUZZ_REQUIRE(plan.problems.size() <= kPlanProblemsListed);
  FUZZ_REQUIRE(plan.moreProblems >= 0);
  FUZZ_REQUIRE(plan.moreProblems == 0 || plan.problems.size() == kPlanProblemsListed);
  for (size_t i = 1; i < plan.problems.size(); ++i) {
    const PlanProblem& a = plan.problems[i - 1];
    const PlanProblem& b = plan.problems[i];
    FUZZ_REQUIRE(a.row < b.row || (a.row == b.row && a.column <= b.column));
  }
  for (const PlanProblem& problem : plan.problems) FUZZ_REQUIRE(!problem.what.empty());
  if (!table.error.empty()) FUZZ_REQUIRE(!plan.problems.empty());
  if (!plan.problems.empty()) return;

  FUZZ_REQUIRE(!plan.rows.empty());
  const Field& roomField = FieldOf(UnitField(UnitMember::RoomNr));
  const Field& serialField = FieldOf(UnitField(UnitMember::SerialNr));
  std::set<std::string> rooms;
  std::set<std::string> serials;
  for (const PlanRow& row : plan.rows) {
    FUZZ_REQUIRE(!row.room.empty());
    FUZZ_REQUIRE(!RefusedText(roomField, row.room).has_value());
    FUZZ_REQUIRE(rooms.insert(row.room).second);
    if (!row.serial.empty()) {
      FUZZ_REQUIRE(!RefusedText(serialField, row.serial).has_value());
      FUZZ_REQUIRE(serials.insert(row.serial).second);
    }
    for (const auto& [id, value] : row.values)
      FUZZ_REQUIRE(!RefusedText(FieldOf(id), value).has_value());
    const UnitConfiguration green = RowConfiguration(plan, row, kToday);
    FUZZ_REQUIRE(!FirstRefusedValue(green).has_value());
    for (const Check& check : StoreChecks()) FUZZ_REQUIRE(Passes(check, green));
  }
}

}  // namespace
}  // namespace dialset::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dialset;
  using namespace dialset::fuzz;
  const std::string content(reinterpret_cast<const char*>(data), size);

  const CsvTable table = ReadCsv(content, IsPlanColumn);
  CheckTable(table);

  Plan plan;
  plan.templateValues = GreenAreaDefaults(kToday);
  plan.templateValues.Source(CallSource::CallButt).PhNr1 = "0123456789";
  CheckPlanTable(plan, table, true, kToday);
  CheckPlan(plan, table);
  return 0;
}
