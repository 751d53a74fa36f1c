// The correlated-shock representation of a moving-average part. The
// two-factor MA(2) reference in tests/fixtures/analysis/explore/ma_shock.ref was
// computed with numpy by make_explore_fixtures.py there.
#include "analysis/ma_shock_correlations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "analysis_test_support.h"
#include "util/matrix_algebra.h"

TEST(MaShockCorrelations, TwoFactorMa2MatchesNumpy) {
  std::istringstream in(read_fixture("explore/ma_shock.ref"));
  int q = 0, m = 0;
  in >> q >> m;
  Matrix3 B(q, m, m, 0.0);
  for (int l = 1; l <= q; ++l) set_lag_block(B, l, read_matrix_text(in, m, m));
  const Matrix Psi = read_matrix_text(in, m, m);
  LaggedArray psi_star;
  Vector psi_sd;
  EXPECT_EQ(ma_shock_correlations(q, m, B, Psi, psi_star, psi_sd), 0);
  ASSERT_EQ(psi_star.max_lag(), q);
  for (int k = 0; k <= q; ++k) {
    const Matrix expected = read_matrix_text(in, m, m);
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= m; ++j) EXPECT_NEAR(psi_star(k, i, j), expected(i, j), 1e-14) << k << i << j;
  }
  const Matrix sd = read_matrix_text(in, 1, m);
  for (int i = 1; i <= m; ++i) EXPECT_NEAR(psi_sd(i), sd(1, i), 1e-14);
}

TEST(MaShockCorrelations, ClosedFormsOfSmallCases) {
  // One MA weight of zero: lag 0 is the correlation matrix of Psi, lag 1 zero.
  {
    Matrix3 B(1, 2, 2, 0.0);
    Matrix Psi(2, 2, 0.0);
    Psi(1, 1) = 4.0, Psi(2, 2) = 1.0, Psi(1, 2) = Psi(2, 1) = 0.6;
    LaggedArray psi_star;
    Vector psi_sd;
    EXPECT_EQ(ma_shock_correlations(1, 2, B, Psi, psi_star, psi_sd), 0);
    EXPECT_DOUBLE_EQ(psi_sd(1), 2.0);
    EXPECT_DOUBLE_EQ(psi_sd(2), 1.0);
    EXPECT_DOUBLE_EQ(psi_star(0, 1, 2), 0.3);
    EXPECT_DOUBLE_EQ(psi_star(0, 2, 1), 0.3);
    EXPECT_DOUBLE_EQ(psi_star(0, 1, 1), 1.0);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) EXPECT_EQ(psi_star(1, i, j), 0.0);
  }
  // One factor, q = 2: lag k is sum_j b_j b_{j-k} / sum_j b_j^2, the SD
  // sqrt(psi sum_j b_j^2).
  {
    Matrix3 B(2, 1, 1, 0.0);
    B(1, 1, 1) = 0.5, B(2, 1, 1) = -0.25;
    Matrix Psi(1, 1, 2.0);
    LaggedArray psi_star;
    Vector psi_sd;
    EXPECT_EQ(ma_shock_correlations(2, 1, B, Psi, psi_star, psi_sd), 0);
    const double sum = 1.0 + 0.25 + 0.0625;
    EXPECT_NEAR(psi_star(0, 1, 1), 1.0, 1e-15);
    EXPECT_NEAR(psi_star(1, 1, 1), (0.5 - 0.125) / sum, 1e-15);
    EXPECT_NEAR(psi_star(2, 1, 1), -0.25 / sum, 1e-15);
    EXPECT_NEAR(psi_sd(1), std::sqrt(2.0 * sum), 1e-15);
  }
}

TEST(MaShockCorrelations, ComponentWithoutVarianceGetsZerosNotNaN) {
  Matrix3 B(1, 2, 2, 0.0);
  B(1, 1, 1) = 0.5;
  Matrix Psi(2, 2, 0.0);
  Psi(1, 1) = 1.0;  // the second shock has no variance
  LaggedArray psi_star;
  Vector psi_sd;
  EXPECT_EQ(ma_shock_correlations(1, 2, B, Psi, psi_star, psi_sd), 1);
  EXPECT_EQ(psi_sd(2), 0.0);
  for (int k = 0; k <= 1; ++k)
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) {
        EXPECT_TRUE(std::isfinite(psi_star(k, i, j)));
        if (i == 2 || j == 2) {
          EXPECT_EQ(psi_star(k, i, j), 0.0);
        }
      }
  EXPECT_DOUBLE_EQ(psi_star(0, 1, 1), 1.0);
  EXPECT_DOUBLE_EQ(psi_star(1, 1, 1), 0.5 / 1.25);
}
