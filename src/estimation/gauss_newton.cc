// Gauss-Newton cross-products (EstimationEngine::gauss_newton_cross_products).
//
// Every cell of every lag is one observation with the row
//   [d Sigma_k(i, j) / d para(1..npar), S_k(i, j) - Sigma_k(i, j)],
// so one product delta' (w delta) yields J'WJ, J'We and e'We together.
#include <cassert>

#include "estimation/estimation_engine.h"
#include "util/lapack.h"

void EstimationEngine::gauss_newton_cross_products(const LaggedArray& observed, const LaggedArray& implied,
                                                   const Array1<LaggedArray>& jacobian, const Matrix& constraints,
                                                   Vector& packed, const Vector& weights) {
  const int L = observed.max_lag();
  const int p = observed.rows();
  const int npar = jacobian.size();
  const int nc = constraints.cols();
  const int N = npar + nc + 1;
  const int n_obs = (L + 1) * p * p;
  assert(implied.max_lag() == L && implied.rows() == p && observed.cols() == p);
  assert(constraints.rows() == npar + 1 && weights.size() >= L + 1);
  for (const LaggedArray& column : jacobian) assert(column.max_lag() == L && column.rows() == p);

  CrossProductWork& w = cross_product_work;
  w.delta.assign(n_obs, npar + 1, 0.0);
  w.work.assign(n_obs, npar + 1, 0.0);
  w.hessian.assign(npar + 1, npar + 1, 0.0);

  // Rows by lag, then row i, then column j.
  for (int t = 1; t <= npar; ++t) {
    const LaggedArray& column = jacobian(t);
    int row = 0;
    for (int k = 0; k <= L; ++k) {
      for (int i = 1; i <= p; ++i) {
        for (int j = 1; j <= p; ++j) w.delta(++row, t) = column(k, i, j);
      }
    }
  }
  int row = 0;
  for (int k = 0; k <= L; ++k) {
    for (int i = 1; i <= p; ++i) {
      for (int j = 1; j <= p; ++j) {
        ++row;
        w.delta(row, npar + 1) = observed(k, i, j) - implied(k, i, j);
      }
    }
  }
  // The weight multiplies each product once, through the weighted copy.
  for (int c = 1; c <= npar + 1; ++c) {
    for (int k = 0; k <= L; ++k) {
      for (int r = k * p * p + 1; r <= (k + 1) * p * p; ++r) w.work(r, c) = w.delta(r, c) * weights(k + 1);
    }
  }
  const int cols = npar + 1;
  const double one = 1.0;
  const double zero = 0.0;
  dgemm_("T", "N", &cols, &cols, &n_obs, &one, w.delta.data(), &n_obs, w.work.data(), &n_obs, &zero,
         w.hessian.data(), &cols, 1, 1);

  packed.assign(N * (N + 1) / 2, 0.0);
  for (int a = 1; a <= npar; ++a) {
    for (int b = 1; b <= a; ++b) packed(packed_index(a, b)) = w.hessian(b, a);
  }
  for (int a = npar + 1; a <= npar + nc; ++a) {
    for (int b = 1; b <= npar; ++b) packed(packed_index(a, b)) = constraints(b, a - npar);
  }
  for (int b = 1; b <= npar; ++b) packed(packed_index(N, b)) = w.hessian(npar + 1, b);
  for (int k = 1; k <= nc; ++k) packed(packed_index(N, npar + k)) = constraints(npar + 1, k);
  packed(packed_index(N, N)) = 0.5 * w.hessian(npar + 1, npar + 1);
}
