/*
 * Judges lagged matrices jointly by expanding them into one symmetric matrix and taking its
 * smallest eigenvalue. That value selects the status and, for an indefinite set, the size of the
 * repair made in X.
 */
#include "model/block_toeplitz_check.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "efa/symmetric_eigen.h"

namespace {

inline constexpr double kEigenThreshold = 1e-10;

Matrix block_toeplitz_supermatrix(const LaggedArray& X) {
  const int L = X.max_lag();
  const int n = X.rows();
  Matrix big((L + 1) * n, (L + 1) * n, 0.0);
  for (int r = 1; r <= L + 1; ++r) {
    for (int c = 1; c <= L + 1; ++c) {
      const int k = c - r;
      for (int j = 1; j <= n; ++j) {
        // Negative lags use the transpose, which makes the whole matrix symmetric: block (3, 1) is
        // X(2)'.
        for (int i = 1; i <= n; ++i) big((r - 1) * n + i, (c - 1) * n + j) = k >= 0 ? X(k, i, j) : X(-k, j, i);
      }
    }
  }
  return big;
}

}  // namespace

int block_toeplitz_eigen(LaggedArray& X, double& lambda_min, int mode) {
  Matrix lvecs = block_toeplitz_supermatrix(X);
  Vector evr;
  Vector tde;
  // Only the eigenvalues are needed.
  tridiagonalize_values_only(lvecs, evr, tde);
  if (tridiagonal_ql_values_only(evr, tde) != kConditionOk) {
    lambda_min = std::numeric_limits<double>::quiet_NaN();
    return kToeplitzSingular;
  }
  lambda_min = evr(1);  // ascending order
  for (int i = 2; i <= evr.size(); ++i) lambda_min = std::min(lambda_min, evr(i));
  if (lambda_min > kEigenThreshold) return kToeplitzPositiveDefinite;
  if (!(lambda_min < -kEigenThreshold)) return kToeplitzSingular;
  if (mode == kToeplitzCheckOnly) return kToeplitzIndefinite;
  // X(0) fills every diagonal block, so the shift raises all eigenvalues by d: a smallest one of
  // -0.3 becomes 0.3.
  const double d = 2.0 * std::abs(lambda_min);
  for (int i = 1; i <= X.rows(); ++i) X(0, i, i) += d;
  if (mode == kToeplitzShiftAndRescale) {
    // Copied first, because the loop divides X(0, 1, 1) too. It is positive after the shift, so
    // dividing keeps definiteness.
    const double c = X(0, 1, 1);
    for (int j = 1; j <= X.cols(); ++j) {
      for (int i = 1; i <= X.rows(); ++i) {
        for (int k = 0; k <= X.max_lag(); ++k) X(k, i, j) /= c;
      }
    }
  }
  return kToeplitzIndefinite;
}
