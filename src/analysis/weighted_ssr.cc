/*
 * Takes the gap between each individual's lagged matrices and the single implied set cell by cell,
 * weighting its square by lag and adding it to one fit value.
 */
#include "analysis/weighted_ssr.h"

#include <cassert>

#include "analysis/lagged_data.h"
#include "run/model_specification.h"
#include "util/fortran_format.h"

double weighted_sum_of_squared_residuals(const std::vector<LaggedArray>& Tsigma, const LaggedArray& rep_sigma,
                                         const Vector& weight, int printtype, std::ostream& report,
                                         LaggedArray& Sigma, LaggedArray& resid_sigma) {
  const int L = rep_sigma.max_lag();
  const int mv = rep_sigma.rows();
  assert(weight.size() >= L + 1);
  double total = 0.0;
  for (std::size_t s = 0; s < Tsigma.size(); ++s) {
    // Both output arrays are refilled for each individual; with no individuals they stay untouched
    // and the result is 0.
    Sigma = leading_lags(Tsigma[s], L);
    resid_sigma.assign(L, mv, mv, 0.0);
    double individual = 0.0;
    for (int l = 0; l <= L; ++l) {
      double lag_sum = 0.0;
      for (int j = 1; j <= mv; ++j)
        for (int i = 1; i <= mv; ++i) {
          const double e = Sigma(l, i, j) - rep_sigma(l, i, j);
          // Weights count from 1 but lags from 0: lag 0 takes weight(1), lag L takes weight(L +
          // 1).
          resid_sigma(l, i, j) = e * e * weight(l + 1);
          lag_sum += resid_sigma(l, i, j);
        }
      if (printtype == kPrintLevelTrace) write_formatted(report, "(2I8,E15.4)", {static_cast<int>(s) + 1, l, lag_sum}, Overflow::fit);
      individual += lag_sum;
    }
    total += individual;
  }
  return total;
}
