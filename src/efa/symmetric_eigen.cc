/*
 * Diagonalizes a real symmetric matrix in two stages that hand over through d and e, so the
 * reduction must run before the QL iteration. Reflections work from the last row up and stay in a
 * while d temporarily holds their h values; these are then either multiplied out into Q or dropped
 * when only eigenvalues are wanted. QL rotations next drive e to zero, turning Q's columns into
 * eigenvectors, and a final sort moves values and columns together.
 */
#include "efa/symmetric_eigen.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace {

constexpr int kMaxQlIterations = 30;

// One Householder step on row i (l = i - 1 > 1, nonzero scale): returns h and
// leaves u = a(i, 1..l) (scaled), e(1..l) and the updated lower block a(1..l, 1..l).
// With accumulate, a(1..l, i) = u / h is stored for the back-transformation.
double householder_row(Matrix& a, Vector& e, int i, double scale, bool accumulate) {
  const int l = i - 1;
  const double inverse_scale = 1.0 / scale;
  double h = 0.0;
  for (int k = 1; k <= l; ++k) {
    a(i, k) *= inverse_scale;
    h += a(i, k) * a(i, k);
  }
  const double f = a(i, l);
  // The sign opposite to f makes f - g add magnitudes, so nothing cancels and h grows to half the
  // squared length of u. Row (3, 4) has scale 7: h = 25/49, g = -5/7, e(i) = -5, then h = 45/49
  // and u = (3/7, 9/7).
  const double g = -std::copysign(std::sqrt(h), f);
  e(i) = scale * g;
  h -= f * g;
  a(i, l) = f - g;
  const double inverse_h = 1.0 / h;
  if (accumulate)
    for (int k = 1; k <= l; ++k) a(k, i) = a(i, k) * inverse_h;
  for (int j = 1; j <= l; ++j) {
    double sum = 0.0;
    for (int k = 1; k <= j; ++k) sum += a(j, k) * a(i, k);
    // Only the lower triangle is current, so the rest of row j is read from column j.
    for (int k = j + 1; k <= l; ++k) sum += a(k, j) * a(i, k);
    // e(1..l) serves as scratch for A u / h; those entries get their final values only when later,
    // smaller rows are processed.
    e(j) = sum * inverse_h;
  }
  double fsum = 0.0;
  for (int k = 1; k <= l; ++k) fsum += e(k) * a(i, k);
  const double hh = fsum / (h + h);
  for (int k = 1; k <= l; ++k) e(k) -= hh * a(i, k);
  for (int j = 1; j <= l; ++j)
    for (int k = 1; k <= j; ++k) a(j, k) = a(j, k) - a(i, j) * e(k) - e(j) * a(i, k);
  return h;
}

// Reduces a from the last row up; d(i) receives h of row i.
void reduce(Matrix& a, Vector& d, Vector& e, bool accumulate) {
  const int n = a.rows();
  assert(a.cols() == n);
  d.assign(n, 0.0);
  e.assign(n, 0.0);
  for (int i = n; i >= 2; --i) {
    const int l = i - 1;
    double h = 0.0;
    if (l > 1) {
      double scale = 0.0;
      for (int k = 1; k <= l; ++k) scale += std::abs(a(i, k));
      // The row is already zero left of the diagonal; h stays 0, which marks it as having no
      // reflection.
      if (scale == 0.0)
        e(i) = a(i, l);
      else
        h = householder_row(a, e, i, scale, accumulate);
    } else {
      e(i) = a(i, l);
    }
    d(i) = h;
  }
  if (n >= 1) {
    d(1) = 0.0;
    e(1) = 0.0;
  }
}

// Q from the stored Householder vectors, overwriting a.
void accumulate_transformations(Matrix& a, Vector& d) {
  const int n = a.rows();
  for (int i = 1; i <= n; ++i) {
    const int l = i - 1;
    // Rows go upwards here, so the leading l x l block already holds the product of the smaller
    // reflections. Row i still holds u and column i holds u / h.
    if (d(i) != 0.0) {
      Vector gg(l), u(l);
      for (int j = 1; j <= l; ++j)
        for (int k = 1; k <= l; ++k) gg(j) += a(i, k) * a(k, j);
      for (int k = 1; k <= l; ++k) u(k) = a(k, i);
      const Matrix correction = outer_product_real(u, gg);
      for (int j = 1; j <= l; ++j)
        for (int k = 1; k <= l; ++k) a(k, j) -= correction(k, j);
    }
    // Save the tridiagonal diagonal before the 1 overwrites it; h is no longer needed.
    d(i) = a(i, i);
    a(i, i) = 1.0;
    for (int k = 1; k <= l; ++k) {
      a(i, k) = 0.0;
      a(k, i) = 0.0;
    }
  }
}

// The QL iteration shared by both variants; z may be null (values only).
int ql_iterate(Vector& d, Vector& e, Matrix* z) {
  const int n = d.size();
  assert(e.size() == n);
  // Shift e so that e(i) couples rows i and i + 1.
  for (int i = 1; i <= n - 1; ++i) e(i) = e(i + 1);
  if (n >= 1) e(n) = 0.0;
  for (int l = 1; l <= n; ++l) {
    int iterations = 0;
    while (true) {
      int m = l;
      for (; m <= n - 1; ++m) {
        const double dd = std::abs(d(m)) + std::abs(d(m + 1));
        // Negligible means that adding e(m) to its diagonal neighbours leaves their sum unchanged
        // in floating point.
        if (std::abs(e(m)) + dd == dd) break;
      }
      if (m == l) break;
      // A matrix with NaN entries never meets the splitting test above.
      if (++iterations > kMaxQlIterations) return kNoConvergence;
      // The shift comes from the leading 2 x 2 block; copysign keeps the denominator away from
      // zero. With d = (2, 2) and e(l) = 1, g starts at 1 and a single sweep gives d = (1, 3).
      double g = (d(l + 1) - d(l)) / (2.0 * e(l));
      double r = hypot_scaled(g, 1.0);
      g = d(m) - d(l) + e(l) / (g + std::copysign(r, g));
      double s = 1.0;
      double c = 1.0;
      double p = 0.0;
      bool restarted = false;
      for (int i = m - 1; i >= l; --i) {
        const double f = s * e(i);
        const double b = c * e(i);
        r = hypot_scaled(f, g);
        e(i + 1) = r;
        if (r == 0.0) {  // underflow: restart this eigenvalue
          // The previous rotation's p has not yet been subtracted from this element.
          d(i + 1) -= p;
          e(m) = 0.0;
          restarted = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = d(i + 1) - p;
        r = (d(i) - g) * s + 2.0 * c * b;
        p = s * r;
        d(i + 1) = g + p;
        g = c * r - b;
        if (z != nullptr)
          for (int k = 1; k <= n; ++k) {
            const double t = (*z)(k, i + 1);
            (*z)(k, i + 1) = s * (*z)(k, i) + c * t;
            (*z)(k, i) = c * (*z)(k, i) - s * t;
          }
      }
      if (restarted) continue;
      d(l) -= p;
      e(l) = g;
      e(m) = 0.0;
    }
  }
  // Selection sort into ascending order; the first of equal minima is taken.
  for (int i = 1; i <= n - 1; ++i) {
    int k = i;
    for (int j = i + 1; j <= n; ++j)
      if (d(j) < d(k)) k = j;
    if (k == i) continue;
    std::swap(d(i), d(k));
    if (z != nullptr)
      for (int row = 1; row <= z->rows(); ++row) std::swap((*z)(row, i), (*z)(row, k));
  }
  return kConditionOk;
}

}  // namespace

void householder_tridiagonalize(Matrix& a, Vector& d, Vector& e) {
  reduce(a, d, e, true);
  accumulate_transformations(a, d);
}

void tridiagonalize_values_only(Matrix& a, Vector& d, Vector& e) {
  reduce(a, d, e, false);
  // Without accumulation the diagonal is still in a, while d holds the h values.
  for (int i = 1; i <= a.rows(); ++i) d(i) = a(i, i);
}

int tridiagonal_ql_eigen(Vector& d, Vector& e, Matrix& z) {
  assert(z.rows() == d.size() && z.cols() == d.size());
  return ql_iterate(d, e, &z);
}

int tridiagonal_ql_values_only(Vector& d, Vector& e) { return ql_iterate(d, e, nullptr); }

double hypot_scaled(double a, double b) {
  const double absa = std::abs(a);
  const double absb = std::abs(b);
  // Dividing by the larger magnitude keeps the squared ratio at most 1: 3e200 and 4e200 give 4e200
  // * 1.25 = 5e200.
  if (absa > absb) return absa * std::sqrt(1.0 + (absb / absa) * (absb / absa));
  if (absb == 0.0) return 0.0;
  return absb * std::sqrt(1.0 + (absa / absb) * (absa / absb));
}

Matrix outer_product_real(const Vector& x, const Vector& y) {
  Matrix o(x.size(), y.size());
  for (int j = 1; j <= y.size(); ++j)
    for (int i = 1; i <= x.size(); ++i) o(i, j) = x(i) * y(j);
  return o;
}

void reverse_vector(Vector& x, int n) {
  // The copy is needed because writing x(1) would destroy the value that x(n) must receive.
  Vector Y(n);
  for (int i = 1; i <= n; ++i) Y(i) = x(n + 1 - i);
  for (int i = 1; i <= n; ++i) x(i) = Y(i);
}

void reverse_columns(Matrix& a, int n) {
  Matrix Y(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) Y(i, j) = a(i, n + 1 - j);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) a(i, j) = Y(i, j);
}
