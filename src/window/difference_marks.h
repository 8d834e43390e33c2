#pragma once
#include <QLabel>
#include <array>
#include <vector>

#include "model/field_table.h"

namespace dialset {

struct WindowControls;

// The marks that show every field Verify would find different: an outline on
// the Green field and on its Yellow twin, a line in each one's tooltip with
// the other area's value, and the one-line summary under the Green Area.
class DifferenceMarks {
 public:
  explicit DifferenceMarks(const WindowControls& controls);

  // Marks exactly these fields (and unmarks every other) and counts them in
  // the summary; the tooltips quote the areas' values.
  void Show(const std::vector<FieldId>& differing, const UnitConfiguration& yellow,
            const UnitConfiguration& green);
  // No read to compare with: no mark and no summary.
  void Clear();

 private:
  void Mark(FieldId id, bool marked, const UnitConfiguration& yellow,
            const UnitConfiguration& green);

  const WindowControls& controls_;
  std::array<bool, kFieldCount> marked_{};
};

// The summary line's text for a number of differing fields.
QString DifferenceSummary(int count);

}  // namespace dialset
