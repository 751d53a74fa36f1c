/*
 * Lowers a criterion of the loadings by rotating two columns at a time, each unordered pair once
 * per cycle. run_cycle takes trial values from RotGetFVal on copies, then turns L itself by the
 * chosen parameter before the next pair is searched. run_rotation_phases receives this cycle with
 * the grid and dx. After the last cycle the columns are put into a definite order and sign, by the
 * target if there is one and by size otherwise.
 */
#include "rotation/rotate_orthogonal.h"

#include <cassert>
#include <cmath>
#include <ostream>
#include <vector>

#include "rotation/match_factors.h"
#include "rotation/planar_transformation.h"
#include "rotation/rotation_cycle.h"
#include "util/fortran_format.h"

namespace {

constexpr double kBracketOffset = 0.05;

void write_progress_line(std::ostream& console, double FunVal) {
  console << "+* Function Value:" << fitted_F(FunVal, 18, 12) << '\n';
}

}  // namespace

// The angles carry the single-precision values of -50 and 5 degrees, so the
// middle angle is about -3e-8 rather than 0.
const std::vector<double>& orthogonal_rotation_grid() {
  static const std::vector<double> grid = [] {
    std::vector<double> t;
    double theta = -0.8726646304130554;
    for (int i = 1; i <= 21; ++i) {
      const double c = std::cos(theta);
      // The half-angle identity gives |tan(theta / 2)|, and the sign of theta is put back on the
      // next line. For -50 degrees c is about 0.643, so the root of 0.357 / 1.643 is about 0.466
      // and t is about -0.466.
      const double magnitude = std::sqrt((1.0 - c) / (1.0 + c));
      t.push_back(theta < 0.0 ? -magnitude : magnitude);
      theta += 0.0872664600610733;
    }
    return t;
  }();
  return grid;
}

RotationResult rotate_orthogonal(Matrix& L, const RotationCriterion& criterion, std::ostream* trace,
                                 std::ostream& console, std::ostream& report, int cycle_limit, double tolerance) {
  const int m = L.cols();
  const bool is_target = criterion_code(criterion.name) == CriterionCode::TARGET;
  assert(!is_target || criterion.T != nullptr);
  assert((criterion.T == nullptr) == (criterion.M == nullptr));
  const int pairs = m * (m - 1) / 2;
  std::vector<double> dx(static_cast<std::size_t>(pairs), 0.0);
  const CarriedMatrices none;
  RotationResult result;
  double FunVal = 0.0;
  // With one factor the pair loops make no step, so FunVal would stay 0 without this evaluation.
  if (m < 2) FunVal = rotation_criterion_value(criterion, L, nullptr, nullptr, report);
  int last_search_status = 0;

  if (trace != nullptr) write_trace_head(*trace);
  int cycle = 0;

  // One cycle over the pairs; `search` chooses the parameter of pair n.
  CriterionWork work;
  auto run_cycle = [&](auto search) {
    if (is_target) match_factors_to_order_matrix(L, *criterion.T, *criterion.M, none, report);
    CycleStatistics stats;
    int n = 0;
    for (int j = 1; j <= m - 1; ++j) {
      for (int k = j + 1; k <= m; ++k) {
        const LineCriterion f = [&, j, k](double t, int& flag) {
          // The null Phi makes RotGetFVal take its orthogonal branch, the same transformation that
          // is applied to L below.
          return RotGetFVal(t, criterion, L, j, k, flag, nullptr, nullptr, nullptr, report, work);
        };
        const PairSearch chosen = search(n, f);
        dx[static_cast<std::size_t>(n)] = chosen.t;
        FunVal = chosen.value;
        last_search_status = chosen.status;
        stats.record(chosen);
        // No status to check here: the divisor 1 + t^2 is at least 1, so the rotation exists for
        // every finite t.
        rotate_factor_pair(L, j, k, chosen.t);
        ++n;
      }
    }
    ++cycle;
    if (trace != nullptr) write_trace_line(*trace, cycle, FunVal, stats);
    write_progress_line(console, FunVal);
    return stats;
  };

  run_rotation_phases(run_cycle, orthogonal_rotation_grid(), false, kBracketOffset, dx, pairs, cycle, cycle_limit, tolerance, trace,
                      console);

  result.value = FunVal;
  result.cycles = cycle;
  result.status = cycle >= cycle_limit ? kRotationNotConverged : last_search_status;
  if (criterion.T != nullptr) {
    match_factors_to_order_matrix(L, *criterion.T, *criterion.M, none, report);
    reflect_to_zero_target(L, *criterion.T, *criterion.M, none, nullptr);
  } else {
    // Without a target the criterion depends only on squared loadings and on sums and products
    // over the columns, so reordering and negating columns leaves FunVal valid up to rounding.
    sort_and_reflect_factors(L);
  }
  return result;
}
