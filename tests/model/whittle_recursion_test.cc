/*
 * Runs whittle_var_recursion on lagged matrices phi(0) to phi(n) and checks the weights it stores
 * for orders 1 to n, where DL_A(k)(j, a, b) is the lag-j weight of the order-k fit. The expected
 * values are stored references, a 2 by 2 inverse worked by hand, or the zeros that a singular
 * phi(0) leaves. The tests share no state: each passes its own DL_A and a string stream that
 * catches the notice of a failed inversion.
 */
#include "model/whittle_recursion.h"

#include <sstream>

#include <gtest/gtest.h>

#include "start_references.h"

namespace {

// The name is the prefix of the reference keys: with n = 3, var2 reads var2_phi as input and
// var2_yw1 to var2_yw3 as the weights of each order.
struct YuleWalkerCase {
  const char* name;
  int m;
  int p;  // true order; 0 for an input that no finite VAR generates
};

TEST(WhittleVarRecursion, AgreesWithDirectYuleWalkerSolveAtEveryOrder) {
  const int n = 3;
  for (const YuleWalkerCase& c : {YuleWalkerCase{"var1", 2, 1}, YuleWalkerCase{"var2", 2, 2},
                                   YuleWalkerCase{"var3", 3, 3}, YuleWalkerCase{"vma1", 2, 0}}) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    const LaggedArray phi = reference_lagged(name + "_phi", n, c.m, c.m);
    const LaggedArray phi_copy = phi;
    Array1<Matrix3> DL_A;
    std::ostringstream console;
    whittle_var_recursion(n, c.m, phi, DL_A, console);
    EXPECT_EQ(phi, phi_copy);
    EXPECT_EQ(console.str(), "");
    ASSERT_EQ(DL_A.size(), n);
    for (int k = 1; k <= n; ++k) {
      SCOPED_TRACE(k);
      const Matrix3 direct = reference_weights(name + "_yw" + std::to_string(k), k, c.m);
      for (int j = 1; j <= n; ++j) {
        for (int a = 1; a <= c.m; ++a) {
          for (int b = 1; b <= c.m; ++b) {
            // The array of order k still holds n lags, and those above k must be zero: for k = 1
            // the weights at lags 2 and 3 are compared with 0.
            const double expected = j <= k ? direct(j, a, b) : 0.0;
            EXPECT_NEAR(DL_A(k)(j, a, b), expected, 1e-12) << j << a << b;
          }
        }
      }
    }
    if (c.p > 0) {  // every order from p on reproduces the generating weights, zeros beyond p
      const Matrix3 truth = reference_weights(name + "_yw" + std::to_string(c.p), c.p, c.m);
      for (int k = c.p; k <= n; ++k) {
        for (int j = 1; j <= k; ++j) {
          for (int a = 1; a <= c.m; ++a) {
            for (int b = 1; b <= c.m; ++b) {
              EXPECT_NEAR(DL_A(k)(j, a, b), j <= c.p ? truth(j, a, b) : 0.0, 1e-12) << k << j << a << b;
            }
          }
        }
      }
    }
  }
}

TEST(WhittleVarRecursion, OneFactorIsLevinsonDurbin) {
  const int n = 4;
  const LaggedArray phi = reference_lagged("scalar_phi", n, 1, 1);
  Array1<Matrix3> DL_A;
  std::ostringstream console;
  whittle_var_recursion(n, 1, phi, DL_A, console);
  const std::vector<double>& pacf = reference(start_references(), "scalar_pacf");
  const std::vector<double>& order4 = reference(start_references(), "scalar_order4");
  // The last weight of the order-k fit is the partial autocorrelation at lag k; the reference
  // vector counts from 0, hence k - 1.
  for (int k = 1; k <= n; ++k) EXPECT_NEAR(DL_A(k)(k, 1, 1), pacf[static_cast<std::size_t>(k - 1)], 1e-13) << k;
  for (int j = 1; j <= n; ++j) EXPECT_NEAR(DL_A(n)(j, 1, 1), order4[static_cast<std::size_t>(j - 1)], 1e-13) << j;
}

TEST(WhittleVarRecursion, OrderOneIsPhi1TimesInversePhi0) {
  LaggedArray phi(1, 2, 2, 0.0);
  phi(0, 1, 1) = 2.0;
  phi(0, 2, 2) = 4.0;
  phi(0, 1, 2) = phi(0, 2, 1) = 1.0;
  // phi(1) is not symmetric, so swapped indices show up: entry (1, 1) of the result is (2.8 - 0.4)
  // / 7 = 2.4 / 7, but the transpose of phi(1) would give (2.8 + 0.2) / 7 = 3 / 7.
  phi(1, 1, 1) = 0.7;
  phi(1, 2, 1) = -0.2;
  phi(1, 1, 2) = 0.4;
  phi(1, 2, 2) = 0.9;
  Array1<Matrix3> DL_A;
  std::ostringstream console;
  whittle_var_recursion(1, 2, phi, DL_A, console);
  // Phi(0)^-1 = [4 -1; -1 2] / 7.
  EXPECT_NEAR(DL_A(1)(1, 1, 1), (0.7 * 4 - 0.4) / 7, 1e-15);
  EXPECT_NEAR(DL_A(1)(1, 1, 2), (-0.7 + 0.4 * 2) / 7, 1e-15);
  EXPECT_NEAR(DL_A(1)(1, 2, 1), (-0.2 * 4 - 0.9) / 7, 1e-15);
  EXPECT_NEAR(DL_A(1)(1, 2, 2), (0.2 + 0.9 * 2) / 7, 1e-15);
}

TEST(WhittleVarRecursion, SingularPhi0GivesZeroTopWeightAndGoesOn) {
  // Two identical factors: Phi(0) is singular.
  LaggedArray phi(2, 2, 2, 0.0);
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      phi(0, i, j) = 1.0;
      phi(1, i, j) = 0.5;
      phi(2, i, j) = 0.25;
    }
  }
  Array1<Matrix3> DL_A;
  std::ostringstream console;
  whittle_var_recursion(2, 2, phi, DL_A, console);
  // With start position 0, rfind matches only at the beginning, so the notice must be the first
  // text written.
  EXPECT_EQ(console.str().rfind(" The problem 1 is ", 0), 0u) << console.str();
  for (int a = 1; a <= 2; ++a) {
    for (int b = 1; b <= 2; ++b) {
      EXPECT_EQ(DL_A(1)(1, a, b), 0.0);
      EXPECT_EQ(DL_A(2)(1, a, b), 0.0);  // the lower weight stays the previous order's
    }
  }
}

}  // namespace
