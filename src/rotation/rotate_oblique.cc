/*
 * Lowers a rotation criterion by choosing one oblique transformation per ordered factor pair and
 * applying it at once to the loadings and the carried matrices. run_cycle makes one pass over the
 * pairs and is handed to run_rotation_phases together with the trial grid and the stored
 * parameters dx. Trial values come from RotGetFVal, which works on copies, so a pair's step
 * reaches the solution only after its parameter is chosen. Later pairs therefore start from the
 * result of earlier ones.
 */
#include "rotation/rotate_oblique.h"

#include <cassert>
#include <ostream>
#include <string>
#include <vector>

#include "rotation/match_factors.h"
#include "rotation/planar_transformation.h"
#include "rotation/rotation_cycle.h"
#include "util/fatal_stop.h"
#include "util/fortran_format.h"

namespace {

// The single-precision value of 0.05, which the bracketing phase adds to a
// parameter that would otherwise start a bracket of zero width.
constexpr double kBracketOffset = 0.05000000074505806;

}  // namespace

// Repeated addition, so the middle point is zero only up to rounding.
const std::vector<double>& oblique_rotation_grid() {
  static const std::vector<double> grid = [] {
    std::vector<double> t{-1.1};
    for (int i = 2; i <= 23; ++i) t.push_back(t.back() + 0.1);
    return t;
  }();
  return grid;
}

RotationResult rotate_oblique(Matrix& L, const RotationCriterion& criterion, const CarriedMatrices& solution,
                              const IntVector* nonreflection, std::ostream* trace, std::ostream& console,
                              std::ostream& report, int cycle_limit, double tolerance) {
  assert(solution.Phi != nullptr);
  const int m = L.cols();
  const CriterionCode code = criterion_code(criterion.name);
  const bool is_target = code == CriterionCode::TARGET;
  assert(!is_target || criterion.T != nullptr);
  assert((criterion.T == nullptr) == (criterion.M == nullptr));
  // Only these criteria score the weight sets; the others see the loadings alone.
  const bool scores_sets = is_target || code == CriterionCode::MPARSIMAX || code == CriterionCode::EPARSIMAX;
  const Matrix3* A_scored = scores_sets ? solution.A : nullptr;
  const Matrix3* B_scored = scores_sets ? solution.B : nullptr;

  // Ordered pairs, since replacing j with the help of k differs from the reverse: three factors
  // give 3 * 2 = 6 slots in dx.
  const int pairs = m * (m - 1);
  std::vector<double> dx(static_cast<std::size_t>(pairs), 0.0);
  RotationResult result;
  double FunVal = 0.0;
  if (m < 2) FunVal = rotation_criterion_value(criterion, L, A_scored, B_scored, report);
  int last_search_status = 0;

  if (trace != nullptr) write_trace_head(*trace);
  int cycle = 0;

  CriterionWork work;
  auto run_cycle = [&](auto search) {
    // TARGET compares L with T cell by cell, so the column order must be settled before trial
    // values are taken.
    if (is_target) match_factors_to_order_matrix(L, *criterion.T, *criterion.M, solution, report);
    CycleStatistics stats;
    int n = 0;
    for (int j = 1; j <= m; ++j) {
      for (int k = 1; k <= m; ++k) {
        if (k == j) continue;
        const LineCriterion f = [&, j, k](double t, int& flag) {
          return RotGetFVal(t, criterion, L, j, k, flag, solution.Phi, A_scored, B_scored, report, work);
        };
        const PairSearch chosen = search(n, f);
        dx[static_cast<std::size_t>(n)] = chosen.t;
        FunVal = chosen.value;
        last_search_status = chosen.status;
        stats.record(chosen);
        // A return of 1 means nothing was transformed. With phi_jk = 1 and t = -1, for example,
        // D^2 = 1 - 2 + 1 = 0, and the new factor cannot be scaled to unit variance.
        if (transform_factor_pair(L, j, k, chosen.t, solution) != 0) {
          stop_with_lines(console, free_format_line({std::string("* Error: Oblique rotation failed!")}));
        }
        ++n;
      }
    }
    ++cycle;
    if (trace != nullptr) write_trace_line(*trace, cycle, FunVal, stats);
    return stats;
  };

  run_rotation_phases(run_cycle, oblique_rotation_grid(), true, kBracketOffset, dx, pairs, cycle, cycle_limit, tolerance, trace,
                      console);

  result.value = FunVal;
  result.cycles = cycle;
  // Reaching the limit takes precedence over the status of the last line search.
  result.status = cycle >= cycle_limit ? kRotationNotConverged : last_search_status;
  if (criterion.T != nullptr) {
    match_factors_to_order_matrix(L, *criterion.T, *criterion.M, solution, report);
    reflect_to_zero_target(L, *criterion.T, *criterion.M, solution, nonreflection);
  }
  return result;
}
