#pragma once
#include <cstddef>
#include <vector>

#include "plan/plan_file.h"

namespace dialset {

// The problems of a plan as they are found, keeping only the first
// kPlanProblemsListed in file order (row, then column, then the order they
// were found in) and counting the others: a hostile file of a megabyte can
// hold a million problems, and nobody reads past the first screenful.
class PlanProblemList {
 public:
  void Add(PlanProblem problem);
  // Whether a problem found now at `row` and `column` would be kept; when
  // not, Count() it rather than make its text.
  bool Keeps(int row, int column) const;
  void Count() { ++found_; }
  // The kept problems in file order into `plan.problems`, the rest counted
  // in `plan.moreProblems`.
  void MoveInto(Plan& plan);

 private:
  struct Found {
    PlanProblem problem;
    std::size_t order = 0;
  };
  static bool Before(const Found& a, const Found& b);

  std::vector<Found> kept_;  // a heap whose front is the last kept in file order
  std::size_t found_ = 0;
};

}  // namespace dialset
