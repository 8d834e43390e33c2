/*
 * Holds the earliest problems in a max-heap, so a full list needs only a look at its front to turn
 * a new one away or make room for it.
 */
#include "plan/plan_problem_list.h"

#include <algorithm>

namespace dialset {

bool PlanProblemList::Before(const Found& a, const Found& b) {
  if (a.problem.row != b.problem.row) return a.problem.row < b.problem.row;
  if (a.problem.column != b.problem.column) return a.problem.column < b.problem.column;
  return a.order < b.order;
}

bool PlanProblemList::Keeps(int row, int column) const {
  if (kept_.size() < kPlanProblemsListed) return true;
  const PlanProblem& last = kept_.front().problem;
  // Found later, a problem at the same place comes after the kept one.
  return row < last.row || (row == last.row && column < last.column);
}

void PlanProblemList::Add(PlanProblem problem) {
  Found found{std::move(problem), found_++};
  if (kept_.size() < kPlanProblemsListed) {
    kept_.push_back(std::move(found));
    std::push_heap(kept_.begin(), kept_.end(), Before);
  } else if (Before(found, kept_.front())) {
    // pop_heap moves the latest kept problem to the back, where the new one overwrites it;
    // push_heap then restores the heap.
    std::pop_heap(kept_.begin(), kept_.end(), Before);
    kept_.back() = std::move(found);
    std::push_heap(kept_.begin(), kept_.end(), Before);
  }
}

void PlanProblemList::MoveInto(Plan& plan) {
  // sort_heap needs the heap intact and leaves it in ascending file order.
  std::sort_heap(kept_.begin(), kept_.end(), Before);
  plan.problems.clear();
  plan.problems.reserve(kept_.size());
  for (Found& found : kept_) plan.problems.push_back(std::move(found.problem));
  // found_ counts the kept problems too, so 12 found with 10 kept gives 2.
  plan.moreProblems = static_cast<int>(found_ - kept_.size());
  kept_.clear();
  found_ = 0;
}

}  // namespace dialset
