/*
 * Lays out weight matrices as a one-step transition: identity blocks shift the stacked vector, the
 * first block column applies the weights, and weights beyond blocks are dropped.
 */
#include "model/companion_matrix.h"

#include <algorithm>
#include <cassert>

Matrix companion_matrix(const Matrix3& W, int m, int blocks) {
  assert(W.empty() || (W.dim2() == m && W.dim3() == m));
  const int n = blocks * m;
  Matrix C(n, n, 0.0);
  for (int i = 1; i <= n - m; ++i) C(i, m + i) = 1.0;
  const int weights = std::min(W.dim1(), blocks);
  for (int i = 1; i <= weights; ++i) {
    for (int k = 1; k <= m; ++k) {
      for (int j = 1; j <= m; ++j) C((i - 1) * m + j, k) = W(i, j, k);
    }
  }
  return C;
}
