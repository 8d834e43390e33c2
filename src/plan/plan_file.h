#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/dates.h"
#include "model/field_table.h"
#include "model/unit_configuration.h"
#include "plan/plan_csv.h"

namespace dialset {

// A ward plan: a CSV file with a row per room and a template that gives
// every value the rows do not. Columns: "RoomNr" (required), "SerialNr"
// (empty keeps the serial number the unit holds), "FacilityName", and any
// key of the configuration JSON ("CallButt.PhNr1", "CancelDelay", ...) as a
// room's own value. An empty cell takes the template's value.

// Something wrong with the plan, where it is. Row 0 is the template or the
// file as a whole; column 0 is the whole row. Columns count from 1.
struct PlanProblem {
  int row = 0;
  int column = 0;
  std::string columnName;  // the header's text (Latin-1, as read)
  std::string what;
};

// The problems a check lists at most; more are only counted.
inline constexpr std::size_t kPlanProblemsListed = 200;

struct PlanRow {
  int number = 0;      // the row in the file, the header being row 1
  std::string room;    // as given (Latin-1)
  std::string serial;  // empty: the unit keeps its own
  // The row's own values, non-empty cells only, in column order.
  std::vector<std::pair<FieldId, std::string>> values;
};

struct Plan {
  // The plan's identity: a UUID made from its table's cells and the
  // template's values, so the same plan is the same on every PC and after any
  // restart, however a program saved it, and a plan edited afterwards is a
  // new plan. Its first run's events carry it (see plan_identity.h).
  std::string uuid;
  // What plans begun before were known by: the bytes of the two files.
  std::string bytesUuid;
  std::string name;  // the plan file's name without its folder
  std::filesystem::path planFile;
  std::string templateName;  // as given: a palette's name or a path
  PlanEncoding encoding = PlanEncoding::Utf8;
  UnitConfiguration templateValues;   // a Green Area
  std::vector<PlanRow> rows;          // in file order
  std::vector<PlanProblem> problems;  // in file order; the plan may start only when empty
  // Problems found beyond the first kPlanProblemsListed, which alone are kept.
  int moreProblems = 0;
};

// The column name of a field in a plan and in the configuration JSON:
// "CallButt.PhNr1" for a full source's member, the member's name otherwise.
std::string PlanColumnName(const Field& field);
// The field a column names; nothing for an unknown name. Date fields are not
// columns: a room's installation date is the day it is stored.
const Field* FieldOfPlanColumn(std::string_view name);

// Reads the plan file and the template (a path, taken from `folder` when it is
// relative, such as "palette_3"), both safely (regular files only, no link
// followed, bounded), and checks everything: the CSV, the header, every value
// through the gate for values from files, rooms and serial numbers given
// twice, and each room's configuration against the checks before a store.
Plan LoadPlan(const std::filesystem::path& folder, const std::filesystem::path& planFile,
              const std::string& templateName, const CalendarDate& today);

// Checks the table of a plan file into `plan` (whose template is read, and
// usable when `templateOk`): the header, every value through the gate, rooms
// and serial numbers given twice, each room against the checks before a
// store. What LoadPlan does once the files are read; linear in the table's
// size whatever its shape.
void CheckPlanTable(Plan& plan, const CsvTable& table, bool templateOk, const CalendarDate& today);

// Whether a header cell names a column of a plan (blanks around it allowed).
bool IsPlanColumn(std::string_view name);

// "row 4, column 2 (SerialNr): ..." or "template: ...".
std::string ProblemText(const PlanProblem& problem);
// Every problem found: those listed and those only counted.
int ProblemCount(const Plan& plan);
// "and 12 more problems", for the problems only counted.
std::string MoreProblemsText(int more);

// The Green Area that stores a row: the template, then the row's values, the
// installation date `today`. When the row gives no serial number, the unit's
// own (`unitSerial`) is kept where it is known; otherwise the template's.
UnitConfiguration RowConfiguration(const Plan& plan, const PlanRow& row, const CalendarDate& today,
                                   const std::optional<std::string>& unitSerial = std::nullopt);

const PlanRow* FindRow(const Plan& plan, int number);
const PlanRow* FindRoom(const Plan& plan, std::string_view room);

}  // namespace dialset
