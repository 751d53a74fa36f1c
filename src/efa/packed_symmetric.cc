/*
 * Sweeps symmetric matrices in place and computes triangular factors and inverses, mostly on
 * packed lower triangles. A run of packed sweeps shares one sign vector, which must stay with its
 * matrix from call to call. TRI and packed_lower_inverse fit together: TRI marks a zero pivot with
 * a zero diagonal element, and the inverse answers that with zeros instead of dividing.
 */
#include "efa/packed_symmetric.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "efa/symmetric_eigen.h"
#include "util/fatal_stop.h"
#include "util/fortran_format.h"
#include "util/matrix_helpers.h"

namespace {

constexpr double kZeroPivot = 1e-6;      // relative tolerance of TRI
constexpr double kZeroLogdet = -1e100;   // log-determinant of a singular factor

// The stored element of the pair (i, j) of a packed symmetric matrix.
double& stored(Vector& a, int i, int j) { return i >= j ? a(packed_index(i, j)) : a(packed_index(j, i)); }

}  // namespace

void pivot_sweep(Matrix& a, int n, int k, int l) {
  const double p = a(k, l);
  for (int j = 1; j <= n; ++j) {
    // Column l keeps its old values until the end, because the reduction of every other column
    // reads them.
    if (j == l) continue;
    const double f = a(k, j);
    for (int i = 1; i <= n; ++i)
      if (i != k) a(i, j) -= f * a(i, l) / p;
    a(k, j) *= 1.0 / p;
  }
  for (int i = 1; i <= n; ++i) a(i, l) = -a(i, l) * (1.0 / p);
  a(k, l) = 1.0 / p;
}

void packed_sweep_signed(Vector& a, IntVector& signs, int n, int k) {
  const double d = stored(a, k, k);
  for (int i = 1; i <= n; ++i) {
    if (i == k) continue;
    // When exactly one of i and k is swept, elements (i, k) and (k, i) of the full matrix have
    // opposite signs; the product of the two signs recovers the one that is not stored.
    double b = i > k ? stored(a, i, k) : stored(a, i, k) * signs(k) * signs(i);
    b = b / d;
    for (int j = 1; j <= i; ++j) {
      if (j == k) continue;
      const double c = j < k ? stored(a, j, k) : stored(a, j, k) * signs(j) * signs(k);
      stored(a, i, j) -= c * b;
    }
  }
  for (int j = 1; j < k; ++j) stored(a, k, j) *= 1.0 / d;
  // The negation is what turns a gradient below the pivot into a Newton step. Sweeping a = (4, -2,
  // 10) on k = 1 gives 0.25, 0.5 and 10 - 4 / 4 = 9.
  for (int i = k + 1; i <= n; ++i) stored(a, i, k) = -stored(a, i, k) * (1.0 / d);
  stored(a, k, k) = 1.0 / d;
  signs(k) = -signs(k);
}

int packed_inverse_sqrt(int n, const Vector& s, Vector& r) {
  Matrix U(n, n);
  unpack_vech_to_symmetric(s, n, U);
  Vector ALPHA, G;
  householder_tridiagonalize(U, ALPHA, G);
  if (tridiagonal_ql_eigen(ALPHA, G, U) != kConditionOk) return 1;
  // A zero eigenvalue has no finite inverse square root either; one within
  // rounding of zero (relative to the largest) counts as zero.
  const double largest = *std::max_element(ALPHA.begin(), ALPHA.end());
  const double zero_level = n * std::numeric_limits<double>::epsilon() * std::max(largest, 0.0);
  // The negated comparison also rejects eigenvalues that are not numbers, and r is written only
  // after this test.
  if (std::any_of(ALPHA.begin(), ALPHA.end(), [&](double x) { return !(x > zero_level); })) return 1;
  for (double& alpha : ALPHA) alpha = 1.0 / std::sqrt(alpha);
  r.assign(packed_size(n), 0.0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      double sum = 0.0;
      for (int k = 1; k <= n; ++k) sum += ALPHA(k) * U(i, k) * U(j, k);
      r(packed_index(i, j)) = sum;
    }
  return 0;
}

void TRI(const Vector& a, int n, Vector& u, double& logdet, int& nzero, double& ratio, std::ostream& console) {
  ratio = 1e100;
  if (n < 1) {
    stop_with_lines(console, " * SUBROUTINE TRI . N =" + fitted_I(n, 4) + '\n');
  }
  logdet = 0.0;
  nzero = 0;
  bool not_semidefinite = false;
  Vector t(packed_size(n));  // the factor; u may be a itself
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      const double aij = a(packed_index(i, j));
      double s = aij;
      for (int k = 1; k < j; ++k) s -= t(packed_index(i, k)) * t(packed_index(j, k));
      if (j < i) {
        const double ujj = t(packed_index(j, j));
        if (ujj != 0.0) {
          t(packed_index(i, j)) = s / ujj;
        } else {
          t(packed_index(i, j)) = 0.0;
          // In a semidefinite matrix a zero pivot forces the rest of its column to zero, so a
          // remainder here disproves it.
          if (std::abs(s) > kZeroPivot * std::abs(aij)) not_semidefinite = true;
        }
        continue;
      }
      ratio = std::min(ratio, s / std::max(std::abs(aij), kZeroPivot));
      if (s <= kZeroPivot * std::abs(aij)) {
        t(packed_index(i, i)) = 0.0;
        logdet = kZeroLogdet;
        ++nzero;
        if (s < -kZeroPivot * std::abs(aij)) not_semidefinite = true;
      } else {
        logdet += std::log(s);
        t(packed_index(i, i)) = std::sqrt(s);
      }
    }
  // The flag is set only once a zero pivot has been counted, so nzero is at least 1 here and the
  // sign always shows. For a = (1, 1, 0.5) the second pivot is -0.5 and nzero becomes -1.
  if (not_semidefinite) nzero = -nzero;
  u = t;
}

void packed_lower_inverse(const Vector& t, int n, Vector& tinv) {
  Vector x(packed_size(n));  // tinv may be t itself
  for (int i = 1; i <= n; ++i) {
    const double tii = t(packed_index(i, i));
    const double g = tii != 0.0 ? 1.0 / tii : 0.0;
    // Uses only rows of x that are already finished. For t = (2, 3, 4) the inverse is 0.5, -(3 *
    // 0.5) * 0.25 = -0.375 and 0.25.
    for (int j = 1; j <= i - 1; ++j) {
      double sum = 0.0;
      for (int k = j; k <= i - 1; ++k) sum += t(packed_index(i, k)) * x(packed_index(k, j));
      x(packed_index(i, j)) = -sum * g;
    }
    x(packed_index(i, i)) = g;
  }
  tinv = x;
}

void packed_lower_times_vector(const Vector& t, int n, Vector& x, Vector& w) {
  assert(w.size() >= n && x.size() >= n);
  // w must not be x, or this loop would clear the input before it is read.
  for (int k = 1; k <= n; ++k) w(k) = 0.0;
  for (int i = 1; i <= n; ++i) {
    if (x(i) == 0.0) continue;
    for (int k = i; k <= n; ++k) w(k) += x(i) * t(packed_index(k, i));
  }
  for (int k = 1; k <= n; ++k) x(k) = w(k);
}
