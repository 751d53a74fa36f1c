/*
 * Checks that deriv(p, i, k) holds the derivative of element (i, k) of L diag(d) L' with respect
 * to parameter p. Parameters run through d first and then through the strict lower triangle of L
 * row by row. Small factorisations are compared with exact values worked out by hand, larger ones
 * with central differences of the product.
 */
#include "model/ldl_derivatives.h"

#include <cmath>

#include <gtest/gtest.h>

#include "model/ldl_covariance.h"
#include "support/matrix_builders.h"

namespace {

TEST(LdlCovarianceDerivatives, OrderOneWritesOneCellOnly) {
  // Three slices are supplied although order one has a single parameter; the 7.0 left in slices 2
  // and 3 shows that the order comes from d, not from the array.
  Matrix3 deriv(3, 1, 1, 7.0);
  ldl_covariance_derivatives(vector_of({0.4}), Vector(), deriv);
  EXPECT_EQ(deriv(1, 1, 1), 1.0);
  EXPECT_EQ(deriv(2, 1, 1), 7.0);
  EXPECT_EQ(deriv(3, 1, 1), 7.0);
}

TEST(LdlCovarianceDerivatives, OrderTwoExample) {
  Matrix3 deriv(3, 2, 2, 0.0);
  ldl_covariance_derivatives(vector_of({2.0, 3.0}), vector_of({0.5}), deriv);
  // S = [2 1; 1 3.5] here. For l(1), S(1,2) = l d(1) gives 2 and S(2,2) = l^2 d(1) + d(2) gives 2
  // * 0.5 * 2 = 2.
  const double expected[3][2][2] = {{{1.0, 0.5}, {0.5, 0.25}}, {{0.0, 0.0}, {0.0, 1.0}}, {{0.0, 2.0}, {2.0, 2.0}}};
  for (int p = 1; p <= 3; ++p) {
    for (int i = 1; i <= 2; ++i) {
      for (int k = 1; k <= 2; ++k) EXPECT_EQ(deriv(p, i, k), expected[p - 1][i - 1][k - 1]) << p << i << k;
    }
  }
}

TEST(LdlCovarianceDerivatives, ZeroPivotMakesItsColumnDerivativesZero) {
  // d(2) = 0: the derivatives with respect to L(3,2) and L(4,2) vanish.
  Matrix3 deriv(10, 4, 4, 0.0);
  ldl_covariance_derivatives(vector_of({1.0, 0.0, 2.0, 0.5}), vector_of({0.1, 0.2, 0.3, 0.4, 0.5, 0.6}), deriv);
  for (int p : {4 + 3, 4 + 5}) {  // l(3) = L(3,2), l(5) = L(4,2)
    for (int i = 1; i <= 4; ++i) {
      for (int k = 1; k <= 4; ++k) EXPECT_EQ(deriv(p, i, k), 0.0) << p;
    }
  }
}

TEST(LdlCovarianceDerivatives, AgreeWithCentralDifferences) {
  // Every parameter of an order-4 factorisation (a negative pivot included,
  // which the derivatives use as it stands) against central differences of
  // the product L diag(d) L' built directly.
  const Vector d0 = vector_of({1.3, 0.7, -0.4, 2.1});
  const Vector l0 = vector_of({0.5, -0.3, 0.8, 0.2, -0.6, 0.45});
  const int n = 4;
  const int q = n + n * (n - 1) / 2;
  Matrix3 deriv(q, n, n, 0.0);
  ldl_covariance_derivatives(d0, l0, deriv);
  auto product = [n](const Vector& d, const Vector& l) {
    Matrix L(n, n, 0.0);
    int next = 0;
    for (int r = 1; r <= n; ++r) {
      L(r, r) = 1.0;
      // The order must match the parameter order of the derivatives: l(1) = L(2,1), l(2) = L(3,1),
      // l(3) = L(3,2).
      for (int c = 1; c < r; ++c) L(r, c) = l(++next);
    }
    Matrix S(n, n, 0.0);
    for (int i = 1; i <= n; ++i) {
      for (int k = 1; k <= n; ++k) {
        for (int t = 1; t <= n; ++t) S(i, k) += L(i, t) * d(t) * L(k, t);
      }
    }
    return S;
  };
  // S is at most quadratic in a single parameter, so the central difference has no truncation
  // error. What remains is rounding of roughly 1e-16 / 1e-6 = 1e-10, below the 1e-8 allowed.
  const double h = 1e-6;
  for (int p = 1; p <= q; ++p) {
    SCOPED_TRACE(p);
    Vector dp = d0, dm = d0, lp = l0, lm = l0;
    if (p <= n) {
      dp(p) += h;
      dm(p) -= h;
    } else {
      lp(p - n) += h;
      lm(p - n) -= h;
    }
    const Matrix Sp = product(dp, lp);
    const Matrix Sm = product(dm, lm);
    for (int i = 1; i <= n; ++i) {
      for (int k = 1; k <= n; ++k) EXPECT_NEAR(deriv(p, i, k), (Sp(i, k) - Sm(i, k)) / (2 * h), 1e-8);
    }
  }
}

TEST(LdlCovarianceDerivatives, AgreeWithCentralDifferencesOfCovarianceFromLdl) {
  const Vector d0 = vector_of({0.9, 1.4, 0.6});
  const Vector l0 = vector_of({0.3, -0.5, 0.7});
  Matrix3 deriv(6, 3, 3, 0.0);
  ldl_covariance_derivatives(d0, l0, deriv);
  const double h = 1e-6;
  for (int p = 1; p <= 6; ++p) {
    SCOPED_TRACE(p);
    Vector dp = d0, dm = d0, lp = l0, lm = l0;
    if (p <= 3) {
      dp(p) += h;
      dm(p) -= h;
    } else {
      lp(p - 3) += h;
      lm(p - 3) -= h;
    }
    // Passed in empty; covariance_from_ldl gives them their size.
    Matrix Sp, Sm;
    covariance_from_ldl(kLdlTheta, dp, lp, Sp);
    covariance_from_ldl(kLdlTheta, dm, lm, Sm);
    for (int i = 1; i <= 3; ++i) {
      for (int k = 1; k <= 3; ++k) EXPECT_NEAR(deriv(p, i, k), (Sp(i, k) - Sm(i, k)) / (2 * h), 1e-8);
    }
  }
}

}  // namespace
