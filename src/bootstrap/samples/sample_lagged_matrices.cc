/*
 * Forms undivided sums of lagged products from a T x p series and overwrites the entries of
 * variables without variance. The order of calls matters: constant columns are found on the raw
 * values, centring comes next, then the sums, and clearing comes last because the sums would
 * overwrite it.
 */
#include "bootstrap/samples/sample_lagged_matrices.h"

#include <cassert>

void lagged_cross_products(const Matrix& y, LaggedArray& sigma) {
  const int T = y.rows();
  const int p = y.cols();
  assert(sigma.rows() == p && sigma.cols() == p);
  // sigma(k, i, j) = Σ_{s=1}^{T-k} y(s+k, i) y(s, j), read down the columns
  // of y (every replicate forms these sums).
  for (int j = 1; j <= p; ++j) {
    const double* y_j = y.data() + static_cast<std::size_t>(j - 1) * T;  // y(s, j) at y_j[s - 1]
    for (int i = 1; i <= p; ++i) {
      const double* y_i = y.data() + static_cast<std::size_t>(i - 1) * T;
      for (int k = 0; k <= sigma.max_lag(); ++k) {
        double sum = 0.0;
        // With T = 5 and k = 2 this pairs y_i[2..4] with y_j[0..2], three products.
        for (int s = 0; s < T - k; ++s) sum += y_i[s + k] * y_j[s];
        sigma(k, i, j) = sum;
      }
    }
  }
}

void clear_constant_variables(const std::vector<int>& constant, LaggedArray& sigma) {
  const int p = sigma.rows();
  for (int v : constant) {
    for (int k = 0; k <= sigma.max_lag(); ++k)
      for (int a = 1; a <= p; ++a) {
        sigma(k, v, a) = 0.0;
        sigma(k, a, v) = 0.0;
      }
    // Set after the loop, which zeroes this diagonal element too.
    sigma(0, v, v) = 1.0;
  }
}

void centre_columns(Matrix& y) {
  const int T = y.rows();
  const double reciprocal = 1.0 / T;
  for (int j = 1; j <= y.cols(); ++j) {
    double sum = 0.0;
    for (int t = 1; t <= T; ++t) sum += y(t, j);
    const double mean = sum * reciprocal;
    for (int t = 1; t <= T; ++t) y(t, j) -= mean;
  }
}
