/*
 * Solves small dense linear systems and lifts a symmetric matrix to positive definiteness. ludcmp
 * factors a matrix in place and records its row exchanges; lubksb replays them on a right-hand
 * side, so it needs the a and indx that ludcmp left. ridge_to_positive_definite learns from
 * smallest_eigenvalue how far the spectrum reaches below zero, and that method works on a mirrored
 * copy so that its input survives.
 */
#include "bootstrap/tests/linear_algebra.h"

#include <algorithm>
#include <cmath>

#include "bootstrap/tests/array_utilities.h"
#include "efa/symmetric_eigen.h"
#include "util/condition_codes.h"

namespace bootstrap {

namespace {

constexpr double kNegligible = 1e-16;
constexpr double kTinyPivot = 1e-20;
constexpr double kSmallRidge = 1e-16;

}  // namespace

void ludcmp(Matrix& a, IntVector& indx, double& d, std::ostream& console) {
  const int n = assert_eq3(a.rows(), a.cols(), indx.size(), "ludcmp", console);
  d = 1.0;
  // vv(i): the reciprocal of the largest magnitude of row i, the scale of
  // the implicit pivoting.
  Vector vv(n);
  for (int i = 1; i <= n; ++i) {
    double largest = 0.0;
    for (int j = 1; j <= n; ++j) largest = std::max(largest, std::abs(a(i, j)));
    vv(i) = largest;
  }
  // The scales are tested before they are inverted, so a zero row stops here instead of giving an
  // infinite vv.
  for (int i = 1; i <= n; ++i) {
    if (std::abs(vv(i)) < kNegligible) nrerror("singular matrix in ludcmp", console);
  }
  for (int i = 1; i <= n; ++i) vv(i) = 1.0 / vv(i);
  for (int j = 1; j <= n; ++j) {
    Vector scaled(n - j + 1);
    for (int i = j; i <= n; ++i) scaled(i - j + 1) = vv(i) * std::abs(a(i, j));
    const int imax = j - 1 + index_of_max_real(view_of(scaled));
    if (imax != j) {
      swap_real_vectors(row_of(a, imax), row_of(a, j));
      d = -d;
      // The scale of the old row j follows it to position imax. vv(j) needs no update, because
      // later columns read the scales of rows below j only.
      vv(imax) = vv(j);
    }
    indx(j) = imax;
    if (std::abs(a(j, j)) < kNegligible) a(j, j) = kTinyPivot;
    const double inverse_pivot = 1.0 / a(j, j);
    for (int i = j + 1; i <= n; ++i) a(i, j) = a(i, j) * inverse_pivot;
    // a(j+1:n, j+1:n) -= a(j+1:n, j) a(j, j+1:n)'
    Vector column(n - j);
    Vector row(n - j);
    for (int i = j + 1; i <= n; ++i) column(i - j) = a(i, j);
    for (int k = j + 1; k <= n; ++k) row(k - j) = a(j, k);
    const Matrix update = outer_product_real(column, row);
    for (int k = j + 1; k <= n; ++k) {
      for (int i = j + 1; i <= n; ++i) a(i, k) = a(i, k) - update(i - j, k - j);
    }
  }
}

void lubksb(const Matrix& a, const IntVector& indx, Vector& b, std::ostream& console) {
  const int n = assert_eq3(a.rows(), a.cols(), indx.size(), "lubksb", console);
  assert(b.size() == n);
  int ii = 0;  // the first row whose partial sum is not negligible
  for (int i = 1; i <= n; ++i) {
    const int ll = indx(i);
    double sum = b(ll);
    // Replays the exchange of step i: b(ll) takes the value displaced from b(i), whose own new
    // value is stored at the end of the pass.
    b(ll) = b(i);
    if (ii != 0) {
      double dot = 0.0;
      for (int j = ii; j <= i - 1; ++j) dot += a(i, j) * b(j);
      sum -= dot;
    } else if (std::abs(sum) > kNegligible) {
      ii = i;
    }
    b(i) = sum;
  }
  for (int i = n; i >= 1; --i) {
    double sum = 0.0;
    for (int j = i + 1; j <= n; ++j) sum += a(i, j) * b(j);
    b(i) = (b(i) - sum) / a(i, i);
  }
}

void symmetrize_from_lower(const Matrix& a, Matrix& c) {
  c = a;
  for (int j = 1; j <= a.cols(); ++j) {
    for (int i = 1; i < j; ++i) c(i, j) = a(j, i);
  }
}

int smallest_eigenvalue(const Matrix& a, double& lambda) {
  Matrix z;
  symmetrize_from_lower(a, z);
  Vector d, e;
  householder_tridiagonalize(z, d, e);
  lambda = 0.0;
  if (tridiagonal_ql_eigen(d, e, z) != kConditionOk) return kNoConvergence;
  lambda = d(1);
  return kConditionOk;
}

int ridge_to_positive_definite(Matrix& H, double increment) {
  double lambda = 0.0;
  if (smallest_eigenvalue(H, lambda) != kConditionOk) return kNoConvergence;
  // With lambda = -3, r = 6 moves the smallest eigenvalue to 3. With lambda = 0, r starts at 0 and
  // the increment alone does the lifting.
  if (lambda <= 0.0) {
    double r = 2.0 * std::abs(lambda);
    if (r < kSmallRidge) r += increment;
    for (int i = 1; i <= H.rows(); ++i) H(i, i) += r;
  }
  return kConditionOk;
}

}  // namespace bootstrap
