/*
 * Permutes and reflects factor columns in place, taking the carried matrices along. Matching first
 * builds a table of distances between target and loading columns, then exchanges pairs until none
 * lowers the diagonal sum, and only then settles signs, since the distances ignore sign. The
 * exchange and the reflection reach Phi through packed storage and the other matrices through
 * writable accessors, so a single loop body serves weights, Psi and lagged covariances.
 */
#include "rotation/match_factors.h"

#include <cassert>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>

#include "util/fortran_format.h"

namespace {

// Applies f to every m x m matrix the carried set holds besides Phi, as an
// accessor x(r, c).
template <typename F>
void for_each_square_matrix(const CarriedMatrices& carried, F f) {
  // A null pointer or a set of order 0 yields no calls.
  for (Matrix3* set : {carried.A, carried.B}) {
    if (set == nullptr) continue;
    for (int k = 1; k <= set->dim1(); ++k) f([set, k](int r, int c) -> double& { return (*set)(k, r, c); });
  }
  if (carried.Psi != nullptr) {
    Matrix* Psi = carried.Psi;
    f([Psi](int r, int c) -> double& { return (*Psi)(r, c); });
  }
  if (carried.phi_lags != nullptr) {
    LaggedArray* X = carried.phi_lags;
    for (int k = 0; k <= X->max_lag(); ++k) f([X, k](int r, int c) -> double& { return (*X)(k, r, c); });
  }
}

// SqDevs(i, j) = sum T(r, i)^2 + sum L(r, j)^2 - 2 |sum L(r, j) T(r, i)|, over rows r with W(r, i) set.
Matrix squared_deviations(const Matrix& L, const Matrix& T, const IntMatrix& W) {
  // Row i is the target column, whose mask picks the rows, and j is the loading column. The
  // absolute value takes the better sign: T = (1, 0) and L = (-0.8, 0.1) give 1 + 0.65 - 1.6 =
  // 0.05, against 3.25 unreflected.
  const int p = L.rows();
  const int m = L.cols();
  Matrix SqDevs(m, m);
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= m; ++j) {
      double tt = 0.0, ll = 0.0, lt = 0.0;
      for (int r = 1; r <= p; ++r) {
        if (W(r, i) == 0) continue;
        tt += T(r, i) * T(r, i);
        ll += L(r, j) * L(r, j);
        lt += L(r, j) * T(r, i);
      }
      SqDevs(i, j) = tt + ll - 2.0 * std::abs(lt);
    }
  }
  return SqDevs;
}

}  // namespace

void exchange_factors(Matrix& L, int a, int b, const CarriedMatrices& carried) {
  const int m = L.cols();
  for (int r = 1; r <= L.rows(); ++r) std::swap(L(r, a), L(r, b));
  if (carried.Phi != nullptr) {
    Vector& Phi = *carried.Phi;
    for (int l = 1; l <= m; ++l) {
      // These elements are phi_ab and the two diagonals; swapping them here would mix variances
      // with the covariance.
      if (l == a || l == b) continue;
      std::swap(packed_element(Phi, a, l), packed_element(Phi, b, l));
    }
    std::swap(packed_element(Phi, a, a), packed_element(Phi, b, b));
  }
  for_each_square_matrix(carried, [&](auto x) {
    for (int c = 1; c <= m; ++c) std::swap(x(a, c), x(b, c));
    for (int r = 1; r <= m; ++r) std::swap(x(r, a), x(r, b));
  });
}

void reflect_factor(Matrix& L, int i, const CarriedMatrices& carried) {
  const int m = L.cols();
  for (int r = 1; r <= L.rows(); ++r) L(r, i) = -L(r, i);
  if (carried.Phi != nullptr) {
    // One packed element stands for both (i, j) and (j, i), so it is negated once.
    for (int j = 1; j <= m; ++j) {
      if (j != i) packed_element(*carried.Phi, i, j) = -packed_element(*carried.Phi, i, j);
    }
  }
  for_each_square_matrix(carried, [&](auto x) {
    // Element (i, i) is negated by both loops and so ends unchanged.
    for (int c = 1; c <= m; ++c) x(i, c) = -x(i, c);
    for (int r = 1; r <= m; ++r) x(r, i) = -x(r, i);
  });
}

void match_factors_to_order_matrix(Matrix& L, const Matrix& T, const IntMatrix& W, const CarriedMatrices& carried,
                                   std::ostream& report) {
  const int p = L.rows();
  const int m = L.cols();
  assert(T.rows() == p && T.cols() == m && W.rows() == p && W.cols() == m);
  Matrix SqDevs = squared_deviations(L, T, W);

  const int max_passes = m * m;
  int exchanges = 0;
  for (int pass = 1; pass <= max_passes; ++pass) {
    // delta(a, b): change of sum_i SqDevs(i, i) if loading columns a and b traded places.
    double best = 0.0;
    int best_a = 0, best_b = 0;
    for (int a = 2; a <= m; ++a) {
      for (int b = 1; b <= a - 1; ++b) {
        const double delta = SqDevs(b, a) + SqDevs(a, b) - SqDevs(a, a) - SqDevs(b, b);
        // Strict comparison from 0 means that each exchange lowers the sum and a tie never causes
        // one. With diagonal 1.5 and 1.2 and off-diagonal 0.1 and 0.2, delta is 0.3 - 2.7 = -2.4.
        if (delta < best) {
          best = delta;
          best_a = a;
          best_b = b;
        }
      }
    }
    if (best_a == 0) break;
    exchange_factors(L, best_a, best_b, carried);
    // The mask follows the target column, so trading loading columns only trades table columns and
    // nothing is recomputed.
    for (int i = 1; i <= m; ++i) std::swap(SqDevs(i, best_a), SqDevs(i, best_b));
    ++exchanges;
  }
  if (exchanges == max_passes && max_passes > 0) {
    report << '\n'
           << format_A("WARNING: Sorting the factor matrix according to an order", 60) << '\n'
           << format_A(" matrix does not converge with m*m iterations.", 60) << '\n'
           << '\n';
  }

  for (int i = 1; i <= m; ++i) {
    double c = 0.0;
    for (int r = 1; r <= p; ++r) {
      if (W(r, i) != 0) c += L(r, i) * T(r, i);
    }
    // A cross-product of exactly 0 leaves the sign as it is.
    if (c < 0.0) reflect_factor(L, i, carried);
  }
}

void reflect_to_zero_target(Matrix& L, const Matrix& T, const IntMatrix& W, const CarriedMatrices& carried,
                            const IntVector* nonreflection) {
  const int p = L.rows();
  const int m = L.cols();
  double s = 0.0;
  for (int j = 1; j <= m; ++j) {
    for (int i = 1; i <= p; ++i) {
      if (W(i, j) != 0) s += T(i, j);
    }
  }
  // The sum runs over all columns together, so 0.5 and -0.5 in different columns also pass.
  if (s != 0.0) return;
  for (int k = 1; k <= m; ++k) {
    if (nonreflection != nullptr && (*nonreflection)(k) != 0) continue;
    double c = 0.0;
    for (int i = 1; i <= p; ++i) c += L(i, k) * T(i, k);
    if (c < 0.0) reflect_factor(L, k, carried);
  }
}
