// Convergence measures of a trial point (EstimationEngine::convergence_criteria).
#include <algorithm>
#include <cassert>
#include <cmath>

#include "estimation/estimation_engine.h"

namespace {

inline constexpr double kExactFit = 1e-6;        // SSR below which no cosine is formed
inline constexpr double kVanishingColumn = 1e-10;  // J'WJ diagonal below which a cosine is 0

}  // namespace

void EstimationEngine::convergence_criteria(const Vector& packed, const IntVector& status, const Vector& multipliers,
                                            int N, int nc, const Matrix& constraints,
                                            std::array<double, 4>& record) const {
  const int npar = N - nc - 1;
  assert(packed.size() == N * (N + 1) / 2 && multipliers.size() >= nc && status.size() >= npar);
  assert(constraints.rows() == npar + 1 && constraints.cols() == nc);
  record = {0.0, 0.0, 0.0, 0.0};
  const double half_ssr = packed(packed_index(N, N));
  const double ssr = 2.0 * half_ssr;
  record[0] = ssr;
  double penalty = 0.0;
  for (int k = 1; k <= nc; ++k) penalty += std::abs(constraints(npar + 1, k)) * std::abs(multipliers(k));
  record[1] = half_ssr + penalty;
  // The maxima start at 0 rather than at the most negative double: every term
  // is an absolute value, so this changes nothing but the empty case.
  double largest_violation = 0.0;
  for (int k = 1; k <= nc; ++k) largest_violation = std::max(largest_violation, std::abs(constraints(npar + 1, k)));
  record[3] = largest_violation;
  if (ssr < kExactFit) return;

  // |(J'We)_t - (C lambda)_t| / sqrt((J'WJ)_tt SSR) over the parameters that moved freely.
  double largest_cosine = 0.0;
  for (int t = 1; t <= npar; ++t) {
    double gradient = packed(packed_index(N, t));
    for (int k = 1; k <= nc; ++k) gradient -= constraints(t, k) * multipliers(k);
    const double divisor = packed(packed_index(t, t));
    gradient = divisor >= kVanishingColumn ? gradient / std::sqrt(divisor * ssr) : 0.0;
    gradient = std::abs(gradient);
    if (status(t) != kStpconFree) gradient = 0.0;
    largest_cosine = std::max(largest_cosine, gradient);
  }
  record[2] = largest_cosine;
}
