// The check of a plan file (LoadPlan: the reading, the encoding, the split
// and every check) on plans of a megabyte, whatever their shape, and
// `dialset-cli plan check` on the hostile plan of half a megabyte: 200 000
// columns without a name and 100 000 rows of the same room. It prints
// figures; it passes or fails nothing.
// Usage: plan_check_bench [DIALSET_CLI] [runs (5)]
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "model/defaults.h"
#include "palettes/palette_record.h"
#include "plan/config_json.h"
#include "plan/plan_file.h"

namespace {

using namespace dialset;
using namespace dialset::bench;
namespace fs = std::filesystem;

// A fixed day rather than the clock's, so that the defaults written into a plan and the checks
// made against them are the same whenever the bench runs.
constexpr CalendarDate kToday{2026, 12, 14};

// Lines from `make` (given the line's number) until the next would pass
// the size of the largest plan.
std::string Filled(std::string text, const std::function<std::string(int)>& make) {
  // Only a line that no longer fits ends the loop, so `make` must never return an empty line. That
  // last line is dropped whole, and the text given counts towards the size.
  for (int n = 0;; ++n) {
    const std::string line = make(n);
    if (text.size() + line.size() > kLargestPlanFile) return text;
    text += line;
  }
}

// 6 + 200 000 + 2 bytes of header and 100 000 rows of 3 bytes make 500 008 bytes. The first column
// alone has a name.
std::string Hostile() {
  std::string text = "RoomNr" + std::string(200000, ',') + "\r\n";
  for (int r = 0; r < 100000; ++r) text += "1\r\n";
  return text;
}

// Every column a plan knows, and rows that give each a value.
std::string EveryColumn() {
  // Header and values grow in the same pass, one comma and one entry each, so that every value
  // stands under its own column.
  std::string header = "RoomNr,SerialNr";
  std::string values;
  for (const Field& field : Fields()) {
    // Room and serial number already lead the header and get a new value in each row below; a date
    // index gets no column here.
    if (field.kind == FieldKind::DateIndex || field.kind == FieldKind::RoomNumber ||
        field.kind == FieldKind::SerialNumber)
      continue;
    header += "," + PlanColumnName(field);
    values += "," + TextOf(GreenAreaDefaults(kToday), field.id);
  }
  return Filled(header + "\r\n", [&](int n) {
    return std::to_string(100000 + n) + ",SN-" + std::to_string(n) + values + "\r\n";
  });
}

struct Shape {
  const char* name;
  std::string content;
};

// All the contents are built in memory before the first measurement, so making them costs no run
// any time.
std::vector<Shape> Shapes() {
  return {
      {"hostile: 200 000 empty columns, 100 000 rows of one room (500 KB)", Hostile()},
      {"a header of a million empty columns", "RoomNr" + std::string(kLargestPlanFile - 8, ',')},
      {"one row of half a million values beyond the header",
       Filled("RoomNr\r\n1", [](int) { return std::string(",x"); })},
      {"clean rooms (semicolons, Windows-1252 letters)",
       Filled("RoomNr;SerialNr;FacilityName\r\n",
              [](int n) {
                // The escape ends at the "l", which is no hexadecimal digit. The byte F6 is the
                // "ö" of Windows-1252 and cannot occur in UTF-8, so these rows cannot pass as
                // UTF-8.
                return std::to_string(100000 + n) + ";SN-" + std::to_string(n) + ";K\xF6ln\r\n";
              })},
      {"rooms giving every column", EveryColumn()},
      {"every room failing the check before a store",
       Filled("RoomNr,CallButt.PhNr1,CallButt.Delay\r\n",
              [](int n) { return std::to_string(100000 + n) + ",123,0\r\n"; })},
      {"every room with a Windows-1252 euro sign",
       Filled("RoomNr;FacilityName\r\n",
              [](int n) { return std::to_string(100000 + n) + ";\x80uro\r\n"; })},
      {"UTF-8 with one stray byte at the end",
       Filled("RoomNr,FacilityName\r\n",
              [](int n) { return std::to_string(100000 + n) + ",Z\xC3\xBCrich\r\n"; }) +
           "\xFC"},
      {"one quoted field never closed", "RoomNr\r\n\"" + std::string(kLargestPlanFile - 10, 'a')},
  };
}

// Returns 1 only when the program has to be killed; a figure that misses its goal changes nothing.
int Run(const QString& cli, int runs) {
  const fs::path folder =
      fs::temp_directory_path() / ("dialset_bench_plan_check_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The unnamed stream closes at the end of the statement, so the record is written out before any
  // plan is loaded with it.
  std::ofstream(folder / "palette_3", std::ios::binary)
      << FormatPaletteRecord(GreenAreaDefaults({2019, 3, 4}));

  int status = 0;
  for (const Shape& shape : Shapes()) {
    std::ofstream(folder / "plan.csv", std::ios::binary | std::ios::trunc) << shape.content;
    std::vector<double> seconds;
    // Outlives the loop because the counts printed below come from the last run.
    Plan plan;
    for (int run = 0; run < runs; ++run) {
      const double start = Now();
      plan = LoadPlan(folder, "plan.csv", "palette_3", kToday);
      // From the second run on, the time also holds the release of the plan before it.
      seconds.push_back(Now() - start);
    }
    char detail[160];
    std::snprintf(detail, sizeof detail, "; %zu KB, %zu rooms, %d problems (%zu listed)",
                  shape.content.size() / 1024, plan.rows.size(), ProblemCount(plan),
                  plan.problems.size());
    PrintRow(std::string("plan check of ") + shape.name,
             Describe(SpreadOf(seconds), "s", "run", 3) + detail, "well under 1 s");
  }

  if (!cli.isEmpty()) {
    std::ofstream(folder / "hostile.csv", std::ios::binary) << Hostile();
    std::vector<double> seconds;
    qsizetype lines = 0;
    int exitCode = -1;
    for (int run = 0; run < runs; ++run) {
      QProcess program;
      program.setWorkingDirectory(QString::fromStdString(folder.string()));
      const double start = Now();
      program.start(cli, {"plan", "check", "hostile.csv", "--template", "palette_3"});
      // After a kill the second wait lets the process end before its QProcess is destroyed. Runs
      // already timed stay in the figure.
      if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished();
        status = 1;
        break;
      }
      seconds.push_back(Now() - start);
      lines = program.readAllStandardOutput().count('\n');
      exitCode = program.exitCode();
    }
    char detail[120];
    std::snprintf(detail, sizeof detail, "; %lld lines of problems on stdout, exit %d",
                  static_cast<long long>(lines), exitCode);
    // The detail belongs to the measured case alone, since + binds before the conditional.
    PrintRow("dialset-cli plan check of the hostile plan, the whole program",
             seconds.empty() ? std::string("did not end in 2 minutes")
                             : Describe(SpreadOf(seconds), "s", "run", 3) + detail,
             "under 1 s, at most 201 lines");
  }
  fs::remove_all(folder);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Made absolute here because the program is started with the temporary folder as its working
  // directory. Without an argument the path stays empty and Run leaves the program out.
  const QString cli = argc > 1 ? QString::fromStdString(fs::absolute(argv[1]).string()) : QString();
  // Text that is no number gives 0, which is raised to 1 so that each shape has at least one time
  // to describe.
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  return Run(cli, runs);
}
