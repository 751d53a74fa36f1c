#include "model/ldl_derivatives.h"

#include <cassert>

void ldl_covariance_derivatives(const Vector& d, const Vector& l, Matrix3& deriv) {
  const int n = d.size();
  assert(l.size() == n * (n - 1) / 2);
  assert(deriv.dim1() >= n + n * (n - 1) / 2 && deriv.dim2() == n && deriv.dim3() == n);
  Matrix lower(n, n, 0.0);
  int next = 0;
  for (int r = 1; r <= n; ++r) {
    lower(r, r) = 1.0;
    for (int c = 1; c < r; ++c) lower(r, c) = l(++next);
  }
  // dS/dd(j) = L(:, j) L(:, j)'.
  for (int j = 1; j <= n; ++j) {
    for (int k = 1; k <= n; ++k) {
      for (int i = 1; i <= n; ++i) deriv(j, i, k) = lower(i, j) * lower(k, j);
    }
  }
  // M = L diag(d), in place.
  for (int t = 1; t <= n; ++t) {
    for (int i = 1; i <= n; ++i) lower(i, t) = d(t) * lower(i, t);
  }
  // dS/dL(r, c) = e_r M(:, c)' + M(:, c) e_r', both terms on the cell (r, r).
  int p = n;
  Matrix temp(n, n, 0.0);
  for (int r = 2; r <= n; ++r) {
    for (int c = 1; c < r; ++c) {
      ++p;
      temp.fill(0.0);
      for (int i = 1; i <= n; ++i) temp(i, r) = lower(i, c);
      for (int k = 1; k <= n; ++k) temp(r, k) = lower(k, c);
      temp(r, r) = 2.0 * lower(r, c);
      for (int k = 1; k <= n; ++k) {
        for (int i = 1; i <= n; ++i) deriv(p, i, k) = temp(i, k);
      }
    }
  }
}
