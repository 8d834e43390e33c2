/*
 * Turns a ward plan's CSV file and its template into a checked Plan and builds the configuration
 * that each row stores. LoadPlan reads both files, gives the plan its ids and hands the table to
 * CheckPlanTable, which runs CheckTable and gathers the problems in one bounded list. CheckTable
 * works out the columns from the header first, since the cells, the duplicate checks and the
 * checks before a store all rely on them. Problems never stop the reading early unless the plan
 * file cannot be read or has no header, so one load reports as much as it can. RowConfiguration
 * serves the checks here and the later store alike, so what was checked is what is sent.
 */
#include "plan/plan_file.h"

#include <algorithm>
#include <map>

#include "model/lights.h"
#include "model/parameter_list.h"
#include "model/plain_file.h"
#include "model/store_checks.h"
#include "model/value_gate.h"
#include "palettes/palette_file.h"
#include "plan/config_file.h"
#include "plan/config_json.h"
#include "plan/plan_identity.h"
#include "plan/plan_problem_list.h"

namespace dialset {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRoomColumn = "RoomNr";
constexpr std::string_view kSerialColumn = "SerialNr";

// The reader's own reason is used only for the last two states, with "cannot be read" when it gave
// none. Read yields an empty text, so callers ask only after they have seen another state.
std::string WhyNotRead(const PlainFileRead& read) {
  switch (read.state) {
    case PlainFileState::Read:
      return {};
    case PlainFileState::Missing:
      return "no such file";
    case PlainFileState::TooLarge:
      return "far too large";
    case PlainFileState::NotAFile:
    case PlainFileState::Unreadable:
      break;
  }
  return read.reason.empty() ? std::string("cannot be read") : read.reason;
}

// Strips spaces and tabs only, so " RoomNr\t" becomes "RoomNr"; a text of nothing but blanks
// becomes empty, which the header check reports as a column without a name.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// What one header cell stands for. Unknown, unnamed and repeated columns get an entry too, with
// `known` false, so that cell c of a row always belongs to columns[c].
struct Column {
  int number = 0;  // from 1
  std::string name;
  const Field* field = nullptr;  // nullptr for RoomNr and SerialNr and unknown columns
  bool room = false;
  bool serial = false;
  bool known = false;
};

}  // namespace

std::string PlanColumnName(const Field& field) {
  return KeyPath(field);
}

// The map is made once, at the first call, and points at the entries of Fields(), so the pointers
// handed out are shared and not the caller's to free. The transparent comparison lets a
// string_view be looked up without making a string. Names must match exactly, capitals included.
const Field* FieldOfPlanColumn(std::string_view name) {
  static const std::map<std::string, const Field*, std::less<>> byName = [] {
    std::map<std::string, const Field*, std::less<>> made;
    for (const Field& field : Fields())
      if (field.kind != FieldKind::DateIndex) made[KeyPath(field)] = &field;
    return made;
  }();
  const auto it = byName.find(name);
  return it == byName.end() ? nullptr : it->second;
}

// A place is named only as far as it is known. Row 4 with column 0 and the name "RoomNr" gives
// "row 4, column RoomNr: ...", and row 0 with the name "template ward" gives "template ward: ...".
std::string ProblemText(const PlanProblem& problem) {
  if (problem.row == 0)
    return problem.columnName.empty() ? problem.what : problem.columnName + ": " + problem.what;
  std::string where = "row " + std::to_string(problem.row);
  if (problem.column > 0) {
    where += ", column " + std::to_string(problem.column);
    if (!problem.columnName.empty()) where += " (" + problem.columnName + ")";
  } else if (!problem.columnName.empty()) {
    where += ", column " + problem.columnName;
  }
  return where + ": " + problem.what;
}

// Later steps overwrite earlier ones: the template's copy, the row's values, then room, serial
// number and dates. With neither a serial in the row nor `unitSerial`, the template's serial
// number stays.
UnitConfiguration RowConfiguration(const Plan& plan, const PlanRow& row, const CalendarDate& today,
                                   const std::optional<std::string>& unitSerial) {
  UnitConfiguration green = plan.templateValues;
  for (const auto& [id, value] : row.values) {
    const Field& field = FieldOf(id);
    std::string text = value;
    // A light has a colour kept beside its text, so both must change together. The colour is
    // worked out before the text is moved away below, and after a single blank has been turned
    // into an empty text.
    if (field.kind == FieldKind::Light) {
      if (text == " ") text.clear();  // the unit's blank is no light
      LightColourOf(green, id) = LightColourFor(text, Area::Green, field.codeBlueRow);
    }
    TextOf(green, id) = std::move(text);
  }
  green.RoomNr = row.room;
  if (!row.serial.empty())
    green.SerialNr = row.serial;
  else if (unitSerial)
    green.SerialNr = *unitSerial;
  // As the window keeps it for a palette: the day the room is stored.
  const DateIndexes date = DateIndexesOf(today);
  green.YearIndex = date.year;
  green.MonthIndex = date.month;
  green.DateIndex = date.date;
  return green;
}

// The pointer leads into plan.rows and holds only while that vector is unchanged. `number` is the
// row in the file, not an index: the first room below the header is usually row 2.
const PlanRow* FindRow(const Plan& plan, int number) {
  for (const PlanRow& row : plan.rows)
    if (row.number == number) return &row;
  return nullptr;
}

// Compares the room byte for byte, with no trimming. Where a plan gives a room twice, the first
// row in file order is found.
const PlanRow* FindRoom(const Plan& plan, std::string_view room) {
  for (const PlanRow& row : plan.rows)
    if (row.room == room) return &row;
  return nullptr;
}

// The template is read even when the plan file could not be, so both failures show in one list.
// Problems found here have row 0 and are put into plan.problems before CheckPlanTable adds those
// of the table.
Plan LoadPlan(const fs::path& folder, const fs::path& planFile, const std::string& templateName,
              const CalendarDate& today) {
  Plan plan;
  plan.planFile = planFile;
  plan.name = planFile.filename().string();
  plan.templateName = templateName;
  auto problem = [&](int row, int column, std::string name, std::string what) {
    plan.problems.push_back({row, column, std::move(name), std::move(what)});
  };

  const fs::path planPath = planFile.is_absolute() ? planFile : folder / planFile;
  const PlainFileRead planRead = ReadPlainFile(planPath, kLargestPlanFile);
  if (planRead.state != PlainFileState::Read)
    problem(0, 0, "plan " + planFile.string(), WhyNotRead(planRead));

  const fs::path templatePath =
      fs::path(templateName).is_absolute() ? fs::path(templateName) : folder / templateName;
  // An empty template name is treated as a missing file at once; joined to the folder it would
  // name the folder itself.
  const PlainFileRead templateRead =
      templateName.empty() ? PlainFileRead{PlainFileState::Missing, {}, {}}
                           : ReadPlainFile(templatePath, static_cast<size_t>(kLargestPaletteFile));
  bool templateOk = false;
  if (templateRead.state != PlainFileState::Read) {
    problem(0, 0, "template " + templateName, WhyNotRead(templateRead));
  } else {
    auto loaded = ConfigurationFromBytes("template " + templateName, templateRead.bytes, today);
    if (const auto* why = std::get_if<std::string>(&loaded)) {
      problem(0, 0, {}, *why);
    } else {
      plan.templateValues = std::get<UnitConfiguration>(loaded);
      templateOk = true;
    }
  }
  // The id of the bytes is the fallback: plan.uuid keeps it unless the table was read and the
  // template is usable, since the content id needs both.
  plan.bytesUuid = PlanBytesUuid(planRead.bytes, templateRead.bytes);
  plan.uuid = plan.bytesUuid;
  // Without the file's bytes the table would be empty, and a missing header would be reported on
  // top of the real reason.
  if (planRead.state != PlainFileState::Read) return plan;

  const CsvTable table = ReadCsv(planRead.bytes, IsPlanColumn);
  if (templateOk) plan.uuid = PlanContentUuid(table, plan.templateValues);
  CheckPlanTable(plan, table, templateOk, today);
  return plan;
}

namespace {

void CheckTable(Plan& plan, const CsvTable& table, bool templateOk, const CalendarDate& today,
                PlanProblemList& found) {
  // The texts are made only for a problem that is kept: most of a hostile
  // file's are only counted.
  auto problem = [&](int row, int column, std::string_view name, const auto& what) {
    if (found.Keeps(row, column))
      found.Add({row, column, std::string(name), std::string(what)});
    else
      found.Count();
  };
  plan.encoding = table.encoding;
  if (!table.error.empty()) problem(table.errorRow, table.errorColumn, {}, table.error);
  // The first row must also be row 1 of the file; a table that starts at a later row has no
  // header. A CSV error already reported explains the lack of one, so no second problem is added.
  if (table.rows.empty() || table.rows.front().number != 1) {
    if (table.error.empty()) problem(1, 0, {}, "no header row (the first row names the columns)");
    return;
  }

  // The header, once: what each column is, where the room and the serial
  // number stand, and which column gives each field.
  std::vector<Column> columns;
  columns.reserve(table.rows.front().cells.size());
  int roomColumn = 0;
  std::map<FieldId, int> fieldColumns;
  std::map<std::string, int> seenColumns;
  for (const CsvCell& cell : table.rows.front().cells) {
    Column column;
    // Counts from 1: with two columns already taken, the next is column 3.
    column.number = static_cast<int>(columns.size()) + 1;
    column.name = Trimmed(cell.text);
    if (column.name.empty()) {
      problem(1, column.number, {}, "a column without a name");
    } else if (const auto twice = seenColumns.find(column.name); twice != seenColumns.end()) {
      problem(1, column.number, column.name,
              "the column is given twice (column " + std::to_string(twice->second) + " too)");
    } else {
      // Only the first column of a name gets this far. A repeated one stays unknown, so its cells
      // are passed over below and cannot replace the first one's values.
      seenColumns[column.name] = column.number;
      column.room = column.name == kRoomColumn;
      column.serial = column.name == kSerialColumn;
      if (!column.room && !column.serial) column.field = FieldOfPlanColumn(column.name);
      column.known = column.room || column.serial || column.field;
      if (column.room) roomColumn = column.number;
      if (column.field) fieldColumns[column.field->id] = column.number;
      if (!column.known)
        problem(1, column.number, column.name,
                "unknown column: RoomNr, SerialNr or a key of the configuration JSON "
                "(e.g. FacilityName, CallButt.PhNr1)");
    }
    columns.push_back(std::move(column));
  }
  const bool anyRoom = roomColumn > 0;
  if (!anyRoom) problem(1, 0, std::string(kRoomColumn), "no RoomNr column: every row needs a room");
  // The column a failed check before a store names: the later of the
  // columns that give its field and the phone number it looks at.
  const auto checkColumn = [&](const Check& check) {
    // With the field in column 5 and its phone number in column 9 the answer is 9. 0 means that
    // the plan has neither column, so the values that failed are the template's.
    int column = 0;
    for (const std::optional<FieldId> id : {std::optional<FieldId>(check.field), check.phone})
      if (id)
        if (const auto it = fieldColumns.find(*id); it != fieldColumns.end())
          column = std::max(column, it->second);
    return column;
  };

  // The rows: each cell looked at once.
  const Field& roomField = FieldOf(UnitField(UnitMember::RoomNr));
  const Field& serialField = FieldOf(UnitField(UnitMember::SerialNr));
  // Each value leads to the first row that gave it. emplace leaves an existing entry alone, so a
  // room in rows 2, 5 and 7 is reported at 5 and at 7, both times naming row 2.
  std::map<std::string, int> roomRows;
  std::map<std::string, int> serialRows;
  for (size_t r = 1; r < table.rows.size(); ++r) {
    const CsvRow& csv = table.rows[r];
    PlanRow row;
    row.number = csv.number;
    bool rowHasProblem = false;
    const auto rowProblem = [&](int column, std::string_view name, const auto& what) {
      // Set even when the problem is only counted and not listed, so a row past the limit is still
      // kept from the checks before a store.
      rowHasProblem = true;
      problem(row.number, column, name, what);
    };
    int serialColumn = 0;
    bool roomGiven = false;
    for (size_t c = 0; c < csv.cells.size(); ++c) {
      const CsvCell& cell = csv.cells[c];
      // Empty cells past the header are mere separators and do no harm. A row shorter than the
      // header needs no handling: its absent cells count as empty.
      if (c >= columns.size()) {
        if (!cell.text.empty())
          rowProblem(static_cast<int>(c) + 1, {}, "a value beyond the header's last column");
        continue;
      }
      const Column& column = columns[c];
      // Noted before the value is checked, so a room number that is refused is not also reported
      // as not given.
      if (column.room && !cell.text.empty()) roomGiven = true;
      if (!column.known || cell.text.empty()) continue;
      if (cell.beyondLatin1) {
        rowProblem(column.number, column.name,
                   "holds a character that the unit cannot keep (it keeps Latin-1, one byte a "
                   "character)");
        continue;
      }
      // `known` was tested above, so a column that is neither room nor serial has a field and the
      // pointer may be followed.
      const Field& field = column.room ? roomField : column.serial ? serialField : *column.field;
      if (const auto refusal = RefusedText(field, cell.text)) {
        rowProblem(column.number, column.name, RefusalText(*refusal, column.name));
        continue;
      }
      if (column.room) {
        row.room = cell.text;
      } else if (column.serial) {
        row.serial = cell.text, serialColumn = column.number;
      } else {
        row.values.emplace_back(field.id, cell.text);
      }
    }
    // Without a RoomNr column the header's problem says it once; repeating it for each row would
    // only fill the list.
    if (anyRoom && !roomGiven) rowProblem(roomColumn, std::string(kRoomColumn), "no room number");
    if (!row.room.empty()) {
      const auto [it, fresh] = roomRows.emplace(row.room, row.number);
      if (!fresh)
        rowProblem(
            roomColumn, std::string(kRoomColumn),
            "room " + row.room + " is given twice (row " + std::to_string(it->second) + " too)");
    }
    if (!row.serial.empty()) {
      const auto [it, fresh] = serialRows.emplace(row.serial, row.number);
      if (!fresh)
        rowProblem(serialColumn, std::string(kSerialColumn),
                   "serial number " + row.serial + " is given twice (row " +
                       std::to_string(it->second) + " too)");
    }
    // The checks before a store, on what this room would store.
    if (templateOk && !rowHasProblem) {
      const UnitConfiguration green = RowConfiguration(plan, row, today);
      // Only the first check that fails is reported for a row.
      for (const Check& check : StoreChecks()) {
        if (Passes(check, green)) continue;
        const int column = checkColumn(check);
        problem(row.number, column, column == 0 ? std::string() : columns[column - 1].name,
                "fails the check before a store at " + WithoutPadding(check.failureName) +
                    (column == 0 ? " (with the template's values)" : ""));
        break;
      }
    }
    plan.rows.push_back(std::move(row));
  }
  // Reached with a header and nothing below it. A CSV error may itself have cut the rows off, so
  // it is not followed by this message.
  if (plan.rows.empty() && table.error.empty()) problem(0, 0, {}, "the plan holds no rooms");
}

}  // namespace

// Problems from reading the files go into the list first, so they count towards the same limit and
// stay in front of the table's.
void CheckPlanTable(Plan& plan, const CsvTable& table, bool templateOk, const CalendarDate& today) {
  PlanProblemList found;
  for (PlanProblem& earlier : plan.problems) found.Add(std::move(earlier));
  CheckTable(plan, table, templateOk, today, found);
  found.MoveInto(plan);
}

// Applies the same trimming and lookup as the header check in CheckTable, so the two agree on
// which names are columns.
bool IsPlanColumn(std::string_view name) {
  const std::string trimmed = Trimmed(name);
  return trimmed == kRoomColumn || trimmed == kSerialColumn || FieldOfPlanColumn(trimmed);
}

// 200 listed and 12 only counted give 212.
int ProblemCount(const Plan& plan) {
  return static_cast<int>(plan.problems.size()) + plan.moreProblems;
}

std::string MoreProblemsText(int more) {
  return "and " + std::to_string(more) + (more == 1 ? " more problem" : " more problems");
}

}  // namespace dialset
