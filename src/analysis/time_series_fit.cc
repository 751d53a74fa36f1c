/*
 * Projects each individual's lagged correlations onto the factors by least squares and measures
 * how far the resulting factor autocorrelations lie from those of the fitted process. The inverse
 * G of Lambda'Lambda is computed once and serves all individuals; if it fails, the report ends
 * before any table. An individual's measures are computed for all lags before its first row is
 * printed, so a failure leaves a note and no partial table. Lag 0 has to come first, because its
 * diagonal supplies the standard deviations that scale the later lags too.
 */
#include "analysis/time_series_fit.h"

#include <cassert>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "util/fortran_format.h"
#include "util/matrix_algebra.h"
#include "util/matrix_helpers.h"
#include "util/report_headings.h"

namespace {

// Phi~(k) = G Lambda' X Lambda G with X = R(0) - E at lag 0 and R(k) above.
Matrix unstandardised_model_free_phi(const Matrix& G, const Matrix& loadings, const Matrix& X) {
  // G Lambda' is a left inverse of Lambda, so an X of the exact form Lambda P Lambda' gives back
  // P; otherwise the result is the least-squares P. The p x p input shrinks to m x m.
  const Matrix LtX = multiply(transpose(loadings), X);
  return multiply(multiply(G, multiply(LtX, loadings)), G);
}

double sum_of_squared_differences(const LaggedArray& Phi, int k, const Matrix& model_free) {
  double ssr = 0.0;
  for (int j = 1; j <= model_free.cols(); ++j)
    for (int i = 1; i <= model_free.rows(); ++i) {
      const double d = Phi(k, i, j) - model_free(i, j);
      ssr += d * d;
    }
  return ssr;
}

// At lag 0 with a single factor rmr keeps its 0, as there is no off-diagonal cell to divide by.
struct LagMeasures {
  double ssr = 0.0;
  double rmr = 0.0;
};

// The standardised model-free autocorrelations of every lag and their two
// measures; false when a lag-0 model-free variance is not positive or a
// value is not finite, so that the measures are not defined.
bool model_free_measures(const LaggedArray& R, int NLCF, const Matrix& G, const Matrix& loadings,
                         const LaggedArray& Phi, const Vector& eps, LaggedArray& model_free,
                         std::vector<LagMeasures>& measures) {
  const int m = loadings.cols();
  const int p = loadings.rows();
  model_free.assign(NLCF, m, m, 0.0);
  measures.assign(static_cast<std::size_t>(NLCF) + 1, LagMeasures{});
  // Filled at k = 0 and then reused unchanged, so a later lag is scaled by the lag-0 standard
  // deviations.
  Vector MFSD(m, 0.0);
  for (int k = 0; k <= NLCF; ++k) {
    Matrix X = lag_block(R, k);
    // The measurement-error variances sit on the lag-0 diagonal only.
    if (k == 0)
      for (int i = 1; i <= p; ++i) X(i, i) -= eps(i);
    Matrix fake_phi = unstandardised_model_free_phi(G, loadings, X);
    if (k == 0)
      for (int i = 1; i <= m; ++i) {
        // Subtracting eps can push a variance to zero or below; the negated comparison also turns
        // away NaN, which "<= 0.0" would let through to the square root.
        if (!(fake_phi(i, i) > 0.0)) return false;
        MFSD(i) = std::sqrt(fake_phi(i, i));
      }
    // Variances 4 and 9 give standard deviations 2 and 3, so a value of 1.2 in cell (1, 2) becomes
    // 1.2 / 6 = 0.2. At lag 0 the diagonal becomes 1.
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= m; ++i) fake_phi(i, j) = fake_phi(i, j) / (MFSD(i) * MFSD(j));
    set_lag_block(model_free, k, fake_phi);
    LagMeasures& lag = measures[static_cast<std::size_t>(k)];
    lag.ssr = sum_of_squared_differences(Phi, k, fake_phi);
    if (k == 0) {
      // The lag-0 divisor counts the off-diagonal cells, though the sum takes them all.
      if (m == 1) lag.ssr = 0.0;
      else lag.rmr = std::sqrt(lag.ssr / (m * m - m));
    } else {
      // With m = 2 an ssr of 0.04 gives sqrt(0.04 / 4) = 0.1; the lag-0 divisor would be 2.
      lag.rmr = std::sqrt(lag.ssr / (m * m));
    }
    // On this exit model_free and measures are only partly filled, so a caller must not use them
    // after false.
    if (!std::isfinite(lag.ssr) || !std::isfinite(lag.rmr)) return false;
  }
  return true;
}

void report_individual(std::ostream& report, const LaggedArray& R, int s, int NLCF, int L, const Matrix& G,
                       const Matrix& loadings, const LaggedArray& Phi, const Vector& eps,
                       LaggedArray* model_free_phi) {
  print_boxed_heading(report, "Subject " + fitted_I(s, 3));
  write_formatted(report, "(/)", {});
  print_boxed_heading(report, "Time series fit measures");
  write_formatted(report, "(/)", {});
  write_formatted(report, "(A5,A5,A15,A15)",
                  {std::string("Lag"), std::string(" "), std::string("SSR(Phi)"), std::string("RMR(Phi)")});
  LaggedArray model_free;
  std::vector<LagMeasures> measures;
  if (!model_free_measures(R, NLCF, G, loadings, Phi, eps, model_free, measures)) {
    write_formatted(report, "(A)", {std::string("Note: A model-free lag-0 factor variance of this subject is not "
                                                "positive: its time series fit measures are not defined.")});
    return;
  }
  // Copied only after success, which is what keeps the caller's array as it was when the measures
  // are undefined.
  if (model_free_phi != nullptr) *model_free_phi = model_free;
  for (int k = 0; k <= NLCF; ++k) {
    // With L = 1 and NLCF = 3, lags 2 and 3 carry the star.
    const std::string indicator = k <= L ? std::string(5, ' ') : std::string("  *  ");
    const LagMeasures& lag = measures[static_cast<std::size_t>(k)];
    write_formatted(report, "(I5,A5,E15.3,E15.2)", {k, indicator, lag.ssr, lag.rmr});
  }
  if (NLCF > L) write_formatted(report, "(' *   Extrapolation to higher order lags: Does not affect model fit.')", {});
}

}  // namespace

int report_time_series_fit(std::ostream& report, std::ostream& console, const std::vector<LaggedArray>& Tsigma,
                           int NLCF, int L, const Matrix& loadings, const LaggedArray& Phi, const Vector& eps,
                           std::vector<LaggedArray>* ModelFreePhi) {
  assert(ModelFreePhi == nullptr || ModelFreePhi->size() == Tsigma.size());
  assert(Phi.max_lag() >= NLCF);
  print_dash_line(report);
  Matrix G;
  const int code = invert_matrix_lu(multiply(transpose(loadings), loadings), G, console);
  if (code != 0) {
    write_formatted(report, "(A)", {std::string("Note: Lambda'Lambda is singular: the time series fit measures "
                                                "cannot be computed.")});
    return code;
  }
  for (std::size_t s = 0; s < Tsigma.size(); ++s) {
    assert(Tsigma[s].max_lag() >= NLCF);
    report_individual(report, Tsigma[s], static_cast<int>(s) + 1, NLCF, L, G, loadings, Phi, eps,
                      ModelFreePhi != nullptr ? &(*ModelFreePhi)[s] : nullptr);
  }
  return 0;
}
