#include "data/polychoric_pair.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "data/minimisers.h"
#include "data/normal_probabilities.h"

namespace {

constexpr double kVarianceFloor = 1e-10;
constexpr double kPerfectTolerance = 1e-8;
constexpr double kRhoLimit = 0.999;
constexpr double kProbabilityFloor = 1e-20;
constexpr double kOutsideValue = 1e30;
constexpr double kStartOffset = 0.01;
constexpr double kSearchTolerance = 1e-8;

bool has_empty_cell(const IntMatrix& counts, int nrow, int ncol) {
  for (int j = 1; j <= ncol; ++j) {
    for (int i = 1; i <= nrow; ++i) {
      if (counts(i, j) == 0) return true;
    }
  }
  return false;
}

// Element 0 = -1e10, element n = +1e10, element k = quantile of the
// cumulative sum of the first k proportions (summed in category order).
void thresholds_from_proportions(const std::vector<double>& proportions, std::vector<double>& thresholds) {
  const int n = static_cast<int>(proportions.size());
  thresholds.assign(static_cast<std::size_t>(n) + 1, 0.0);
  thresholds[0] = -kThresholdBound;
  thresholds[static_cast<std::size_t>(n)] = kThresholdBound;
  double cumulative = 0.0;
  for (int k = 1; k <= n - 1; ++k) {
    cumulative += proportions[static_cast<std::size_t>(k) - 1];
    // A margin of counts never reaches 0 or 1 before its last category, so
    // the quantile's fault flag has nothing to report.
    int fault = 0;
    thresholds[static_cast<std::size_t>(k)] = normal_quantile(cumulative, fault);
  }
}

// Limit code of category i of n: the first is open below, the last open
// above (which wins when there is one category).
int limit_code(int i, int n) {
  if (i == n) return kLowerLimitOnly;
  if (i == 1) return kUpperLimitOnly;
  return kBothLimits;
}

void copy_thresholds(const std::vector<double>& from, ThresholdSlots& to) {
  assert(from.size() <= to.size());
  std::copy(from.begin(), from.end(), to.begin());
}

}  // namespace

int product_moment_from_table(const Matrix& xn, double& r) {
  double N = 0.0, Sx = 0.0, Sxx = 0.0, Sy = 0.0, Syy = 0.0, Sxy = 0.0;
  for (int j = 1; j <= xn.cols(); ++j) {
    for (int i = 1; i <= xn.rows(); ++i) {
      const double n = xn(i, j);
      if (!(n > 0.0)) continue;
      const double x = i;
      const double y = j;
      N += n;
      Sx += x * n;
      Sxx += x * x * n;
      Sy += y * n;
      Syy += y * y * n;
      Sxy += x * y * n;
    }
  }
  // An empty table (a lag not below the number of occasions) has no
  // variance either; without this guard 0/0 would pass the test below.
  if (!(N > 0.0)) return kZeroVariance;
  const double vx = Sxx - Sx * Sx / N;
  const double vy = Syy - Sy * Sy / N;
  if (vx < kVarianceFloor || vy < kVarianceFloor) return kZeroVariance;
  r = (Sxy - Sx * Sy / N) / std::sqrt(vx * vy);
  int status = std::abs(r + 1.0) < kPerfectTolerance ? kPerfectNegative : kPolychoricOk;
  if (std::abs(r - 1.0) < kPerfectTolerance) status = kPerfectPositive;
  return status;
}

void thresholds_from_margins(const Matrix& xn, std::vector<double>& thresholdr, std::vector<double>& thresholdc) {
  const int nrow = xn.rows();
  const int ncol = xn.cols();
  double N = 0.0;
  for (int j = 1; j <= ncol; ++j) {
    for (int i = 1; i <= nrow; ++i) N += xn(i, j);
  }
  std::vector<double> p(static_cast<std::size_t>(nrow), 0.0);
  std::vector<double> q(static_cast<std::size_t>(ncol), 0.0);
  for (int i = 1; i <= nrow; ++i) {
    double total = 0.0;
    for (int j = 1; j <= ncol; ++j) total += xn(i, j);
    p[static_cast<std::size_t>(i) - 1] = total / N;
  }
  for (int j = 1; j <= ncol; ++j) {
    double total = 0.0;
    for (int i = 1; i <= nrow; ++i) total += xn(i, j);
    q[static_cast<std::size_t>(j) - 1] = total / N;
  }
  thresholds_from_proportions(p, thresholdr);
  thresholds_from_proportions(q, thresholdc);
}

void cell_probabilities(PolychoricTableState& state, double rho) {
  if (rho == state.evaluated_rho) return;
  const int nrow = state.xncell.rows();
  const int ncol = state.xncell.cols();
  state.evaluated_rho = rho;
  state.probabilities.assign(nrow, ncol, 0.0);
  state.derivatives.assign(nrow, ncol, 0.0);
  const std::vector<double>& t = state.thresholdr;
  const std::vector<double>& u = state.thresholdc;
  const auto phi2 = [rho](double x, double y) { return bivariate_normal_density(x, y, rho); };
  for (int j = 1; j <= ncol; ++j) {
    const std::size_t jj = static_cast<std::size_t>(j);
    for (int i = 1; i <= nrow; ++i) {
      const std::size_t ii = static_cast<std::size_t>(i);
      state.probabilities(i, j) = bivariate_normal_rectangle({t[ii - 1], u[jj - 1]}, {t[ii], u[jj]},
                                                             {limit_code(i, nrow), limit_code(j, ncol)}, rho);
      // d P / d rho = phi2(t_i, u_j) + phi2(t_i-1, u_j-1) - phi2(t_i-1, u_j) - phi2(t_i, u_j-1); the
      // density vanishes at the outer thresholds +-1e10.
      state.derivatives(i, j) =
          phi2(t[ii], u[jj]) + phi2(t[ii - 1], u[jj - 1]) - phi2(t[ii - 1], u[jj]) - phi2(t[ii], u[jj - 1]);
    }
  }
}

double polychoric_neg_loglik(PolychoricTableState& state, double rho) {
  const double rc = std::clamp(rho, -kRhoLimit, kRhoLimit);
  cell_probabilities(state, rc);
  double sum = 0.0;
  for (int j = 1; j <= state.xncell.cols(); ++j) {
    for (int i = 1; i <= state.xncell.rows(); ++i) {
      const double p = std::max(state.probabilities(i, j), kProbabilityFloor);
      sum += state.xncell(i, j) * std::log(p);
    }
  }
  if (rho > kRhoLimit || rho < -kRhoLimit) return kOutsideValue;
  return -sum;
}

double polychoric_neg_loglik_derivative(PolychoricTableState& state, double rho) {
  cell_probabilities(state, rho);
  double sum = 0.0;
  for (int j = 1; j <= state.xncell.cols(); ++j) {
    for (int i = 1; i <= state.xncell.rows(); ++i) {
      // An empty cell adds 0 x d/p: skipped, so that a probability that
      // underflows to 0 cannot turn the derivative into NaN.
      if (state.xncell(i, j) == 0.0) continue;
      sum += state.xncell(i, j) * state.derivatives(i, j) / state.probabilities(i, j);
    }
  }
  return -sum;
}

int polychoric_pair(const IntMatrix& counts, int nrow, int ncol, bool stabilise, double& r,
                    ThresholdSlots& row_thresholds, ThresholdSlots& column_thresholds) {
  assert(0 <= nrow && nrow <= std::min(counts.rows(), kMaxCategories));
  assert(0 <= ncol && ncol <= std::min(counts.cols(), kMaxCategories));
  row_thresholds.fill(0.0);
  column_thresholds.fill(0.0);
  PolychoricTableState state;
  state.xncell.assign(nrow, ncol, 0.0);
  for (int j = 1; j <= ncol; ++j) {
    for (int i = 1; i <= nrow; ++i) state.xncell(i, j) = counts(i, j);
  }

  double r0 = 0.0;
  int status = product_moment_from_table(state.xncell, r0);
  if (status == kZeroVariance) {
    // No correlation is defined; 0 is what the lagged matrices then hold.
    r = 0.0;
    return status;
  }
  if (status == kPerfectNegative || status == kPerfectPositive) {
    r = r0;
    return status;
  }

  const double c = stabilise ? 1.0 / (nrow * ncol) : 0.0;
  if (has_empty_cell(counts, nrow, ncol)) {
    for (int j = 1; j <= ncol; ++j) {
      for (int i = 1; i <= nrow; ++i) state.xncell(i, j) += c;
    }
    // The start follows the stabilised table; its status does not count.
    (void)product_moment_from_table(state.xncell, r0);
    status = kEmptyCell;
  }

  thresholds_from_margins(state.xncell, state.thresholdr, state.thresholdc);
  copy_thresholds(state.thresholdr, row_thresholds);
  copy_thresholds(state.thresholdc, column_thresholds);

  const RealFunction f = [&state](double rho) { return polychoric_neg_loglik(state, rho); };
  const RealFunction df = [&state](double rho) { return polychoric_neg_loglik_derivative(state, rho); };
  // Start 0.01 from r0 toward zero (0.01 above it when r0 is 0).
  double a = r0 > 0.0 ? r0 - kStartOffset : r0 + kStartOffset;
  double b = r0;
  double c3 = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
  const int bracket_status = bracket_minimum(a, b, c3, fa, fb, fc, f);
  if (c3 > 1.0) c3 = kRhoLimit;
  if (c3 < -1.0) c3 = -kRhoLimit;
  int flag = kMinimiserConverged;
  minimize_with_derivative(a, b, c3, f, df, kSearchTolerance, r, flag);
  if (flag == kMinimiserNotConverged || bracket_status == kMinimiserNotConverged) status = kSearchNotConverged;
  return status;
}
