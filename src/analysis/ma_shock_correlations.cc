/*
 * Builds the covariances of a moving-average process at lags 0 to q, then turns them into
 * correlations with the lag-0 variances. With q = 1, m = 1, B_1 = 0.5 and Psi = 1 the covariances
 * are 1.25 and 0.5, so the lag-1 correlation is 0.4.
 */
#include "analysis/ma_shock_correlations.h"

#include <cassert>
#include <cmath>

#include "util/matrix_algebra.h"

namespace {

// B_temp(0) = I, B_temp(j) = B_j.
Matrix ma_weight(const Matrix3& B, int j, int m) { return j == 0 ? identity_matrix(m) : lag_block(B, j); }

}  // namespace

int ma_shock_correlations(int q, int m, const Matrix3& B, const Matrix& Psi, LaggedArray& psi_star, Vector& psi_sd) {
  assert(q >= 0 && B.dim1() >= q && Psi.rows() == m && Psi.cols() == m);
  LaggedArray psi_var(q, m, m, 0.0);
  for (int k = 0; k <= q; ++k) {
    Matrix temp(m, m, 0.0);
    for (int j = k; j <= q; ++j)
      add_in_place(temp, multiply_transposed(multiply(ma_weight(B, j, m), Psi), ma_weight(B, j - k, m)));
    set_lag_block(psi_var, k, temp);
  }
  psi_sd.assign(m, 0.0);
  Vector reciprocal(m, 0.0);  // 0 for a component without positive variance
  int degenerate = 0;
  for (int i = 1; i <= m; ++i) {
    const double variance = psi_var(0, i, i);
    if (variance > 0.0) {
      psi_sd(i) = std::sqrt(variance);
      reciprocal(i) = 1.0 / psi_sd(i);
    } else {
      ++degenerate;
    }
  }
  // This scaling overwrites the lag-0 diagonal, so the variances must be taken from it first, in
  // the loop above.
  for (int k = 0; k <= q; ++k) {
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= m; ++j) psi_var(k, i, j) = psi_var(k, i, j) * reciprocal(i);
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= m; ++i) psi_var(k, i, j) = psi_var(k, i, j) * reciprocal(j);
  }
  psi_star = psi_var;
  return degenerate;
}
