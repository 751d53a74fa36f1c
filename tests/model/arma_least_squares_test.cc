/*
 * Fits moving-average weights B and a shock covariance psi to target autocovariances gamma, and
 * compares the outcome with targets whose answer is known. A fit test fills gamma by lag, with lag
 * 0 the covariance, takes a default IterationControl, and then reads the return status, B, psi,
 * the trace in report and ma_start_status in the control. The control is both input and output: a
 * start marked doubtful stays marked when the same object serves a later fit. The last two tests
 * cover matrix steps on their own, the reordering of columns and the repair of an indefinite
 * symmetric matrix.
 */
#include "model/arma_least_squares.h"

#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/test_models.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "util/matrix_algebra.h"

namespace {

TEST(FitArmaWeightsLs, OneFactorMa1TraceAndInvertibleSolution) {
  LaggedArray gamma(1, 1, 1, 0.0);
  // An MA(1) has gamma(0) = psi (1 + b^2) and gamma(1) = b psi, so b = 0.5 and psi = 1 give 1.25
  // and 0.5. The pair b = 2, psi = 0.25 gives the same two targets; the expectations below pin the
  // invertible one.
  gamma(0, 1, 1) = 1.25;
  gamma(1, 1, 1) = 0.5;
  IterationControl control = default_iteration_control();
  Matrix3 B;
  Matrix psi;
  std::ostringstream report;
  EXPECT_EQ(fit_arma_weights_ls(1, 1, gamma, B, psi, control, 20, report), kMaFitConverged);
  // The expected trace is the same iteration written out in R
  // (tests/fixtures/model/make_ma_fit_trace.R).
  EXPECT_EQ(report.str(), read_required_text(fixture_path("model/ma_fit_trace_scalar.txt")));
  EXPECT_NEAR(B(1, 1, 1), 0.5, 1e-7);
  EXPECT_NEAR(psi(1, 1), 1.0, 1e-7);
  EXPECT_EQ(control.ma_start_status, 0);
}

TEST(FitArmaWeightsLs, ZeroTargetsHalveToBelowRmings) {
  LaggedArray gamma(1, 2, 2, 0.0);
  IterationControl control = default_iteration_control();
  Matrix3 B;
  Matrix psi;
  std::ostringstream report;
  EXPECT_EQ(fit_arma_weights_ls(2, 1, gamma, B, psi, control, 20, report), kMaFitConverged);
  EXPECT_EQ(report.str(),
            "   Iteration Stephalving  Steplength         SSR\n"
            "      1          10       0.4883E-03  0.2000E-05\n"
            "      2           3       0.6104E-04  0.1221E-09\n");
  // The trace ends at step length 0.6104E-04 = 2^-14, three halvings below the 2^-11 of the first
  // iteration. Each variance is that step times 1e-6, about 6.1e-11, and the two together make the
  // last SSR of 0.1221E-09.
  const double expected = std::ldexp(1.0, -14) * 1e-6;
  EXPECT_NEAR(psi(1, 1), expected, 1e-22);
  EXPECT_NEAR(psi(2, 2), expected, 1e-22);
  EXPECT_EQ(psi(1, 2), 0.0);
  EXPECT_EQ(B, Matrix3(1, 2, 2, 0.0));
}

TEST(FitArmaWeightsLs, TwoFactorMa2ReproducesItsMoments) {
  // Gamma_u from known B_1, B_2, Psi: the fit must reproduce the moment
  // equations (and the trace stays out of the report below PRINT = 20).
  const int m = 2;
  const int q = 2;
  Matrix3 B_true(q, m, m, 0.0);
  B_true(1, 1, 1) = 0.4;
  B_true(1, 1, 2) = 0.1;
  B_true(1, 2, 1) = -0.2;
  B_true(1, 2, 2) = 0.3;
  B_true(2, 1, 1) = 0.2;
  B_true(2, 2, 2) = -0.15;
  B_true(2, 2, 1) = 0.05;
  Matrix psi_true(m, m, 0.0);
  psi_true(1, 1) = 1.0;
  psi_true(2, 2) = 0.8;
  psi_true(1, 2) = psi_true(2, 1) = 0.3;
  LaggedArray gamma(q, m, m, 0.0);
  // Gamma(k) is the sum over j = k..q of B_j Psi B_(j-k)', with B_0 = I. For k = 2 only j = 2
  // remains, which leaves B_2 Psi. Lag 0 is not stored in B_true, hence the identity matrix in its
  // place.
  for (int k = 0; k <= q; ++k) {
    Matrix M(m, m, 0.0);
    for (int j = k; j <= q; ++j) {
      const Matrix Bj = j == 0 ? identity_matrix(m) : lag_block(B_true, j);
      const Matrix Bjk = j - k == 0 ? identity_matrix(m) : lag_block(B_true, j - k);
      add_in_place(M, multiply_transposed(multiply(Bj, psi_true), Bjk));
    }
    set_lag_block(gamma, k, M);
  }
  IterationControl control = default_iteration_control();
  Matrix3 B;
  Matrix psi;
  std::ostringstream report;
  const int status = fit_arma_weights_ls(m, q, gamma, B, psi, control, 2, report);
  EXPECT_EQ(report.str(), "");
  EXPECT_EQ(status, kMaFitConverged);
  EXPECT_EQ(control.ma_start_status, 0);
  // The criterion is computed again from the returned B and psi, so the check does not rest on the
  // status alone.
  const MaFitCriterion fit = ma_fit_criterion(m, q, gamma, B, psi);
  EXPECT_LT(fit.F, 1e-8);
  EXPECT_GT(fit.lambda_min, 0.0);
  // The generating weights are invertible: the fit finds them.
  for (int i = 0; i < B.size(); ++i) EXPECT_NEAR(B.data()[i], B_true.data()[i], 1e-6) << i;
  for (int i = 0; i < psi.size(); ++i) EXPECT_NEAR(psi.data()[i], psi_true.data()[i], 1e-6) << i;
}

TEST(FitArmaWeightsLs, UnreachableTargetsEndOnNstopgsWithTheBestPoint) {
  // Gamma_u(1) far too large for any MA(1) with this Gamma_u(0): the fit
  // cannot converge; it stops on NSTOPGS, keeps its best point and marks the
  // start as doubtful for the rest of the run.
  LaggedArray gamma(1, 1, 1, 0.0);
  gamma(0, 1, 1) = 1.0;
  // The lag-1 autocorrelation of an MA(1) is b / (1 + b^2), which is at most 0.5, reached at b =
  // 1. The targets ask for 0.9.
  gamma(1, 1, 1) = 0.9;
  IterationControl control = default_iteration_control();
  control.NSTOPGS = 5;
  Matrix3 B;
  Matrix psi;
  std::ostringstream report;
  EXPECT_NE(fit_arma_weights_ls(1, 1, gamma, B, psi, control, 2, report), kMaFitConverged);
  EXPECT_EQ(control.ma_start_status, kMaStartDoubtful);
  EXPECT_TRUE(std::isfinite(B(1, 1, 1)) && std::isfinite(psi(1, 1)));
  EXPECT_GT(psi(1, 1), 0.0);
  // A later converging fit does not reset the flag.
  LaggedArray easy(1, 1, 1, 0.0);
  easy(0, 1, 1) = 1.25;
  easy(1, 1, 1) = 0.5;
  // The same control goes in again on purpose: the doubtful mark is kept there, and a fresh
  // control would hide a reset.
  EXPECT_EQ(fit_arma_weights_ls(1, 1, easy, B, psi, control, 2, report), kMaFitConverged);
  EXPECT_EQ(control.ma_start_status, kMaStartDoubtful);
}

TEST(FitArmaWeightsLs, TargetsThatAreNotNumbersKeepTheBestFinitePoint) {
  LaggedArray gamma(1, 1, 1, 0.0);
  gamma(0, 1, 1) = 1.0;
  // A criterion that uses this target is NaN, and comparisons with NaN are false, so no step can
  // count as an improvement on the start.
  gamma(1, 1, 1) = std::nan("");
  IterationControl control = default_iteration_control();
  Matrix3 B;
  Matrix psi;
  std::ostringstream report;
  EXPECT_NE(fit_arma_weights_ls(1, 1, gamma, B, psi, control, 2, report), kMaFitConverged);
  EXPECT_EQ(control.ma_start_status, kMaStartDoubtful);
  EXPECT_EQ(B(1, 1, 1), 0.0);  // the starting point, the only finite one
  EXPECT_EQ(psi(1, 1), 0.0);
}

TEST(CommutationColumns, TimesVecIsVecOfTranspose) {
  const int m = 3;
  Matrix A(m * m, m * m, 0.0);
  for (int j = 1; j <= m * m; ++j) {
    // With i at most 9, i + 10 j differs in every cell, so a column put in the wrong place shows
    // up in the products.
    for (int i = 1; i <= m * m; ++i) A(i, j) = i + 10.0 * j;
  }
  Matrix C;
  commutation_columns(A, m, C);
  Matrix X(m, m, 0.0);
  for (int j = 1; j <= m; ++j) {
    // X must not be symmetric, or vec(X) and vec(X') would agree and the test could not tell C
    // from A. Here X(2,1) = 2 but X(1,2) = -3. X(2,1) is element 2 of vec(X) and element 4 of
    // vec(X'), so column 2 of C has to be column 4 of A.
    for (int i = 1; i <= m; ++i) X(i, j) = i * i - 2.0 * j;
  }
  // C vec(X) = A K vec(X) = A vec(X').
  const Matrix XT = transpose(X);
  for (int r = 1; r <= m * m; ++r) {
    double left = 0.0;
    double right = 0.0;
    for (int c = 1; c <= m * m; ++c) {
      left += C(r, c) * X.data()[c - 1];
      right += A(r, c) * XT.data()[c - 1];
    }
    EXPECT_DOUBLE_EQ(left, right) << r;
  }
}

TEST(CheckPositiveDefinite, KeepsDefiniteAndRepairsIndefinite) {
  Matrix S(2, 2, 0.0);
  // The determinant is 2 - 0.25 = 1.75, so S is positive definite and must come back with exactly
  // the same entries.
  S(1, 1) = 1.0;
  S(2, 2) = 2.0;
  S(1, 2) = S(2, 1) = 0.5;
  const Matrix kept = S;
  EXPECT_EQ(check_positive_definite(S), 0);
  EXPECT_EQ(S, kept);

  Matrix T(2, 2, 1.0);
  T(1, 2) = T(2, 1) = 2.0;  // eigenvalues 3 and -1
  EXPECT_EQ(check_positive_definite(T), 2);
  // The determinant starts at 1 - 4 = -3; a positive one shows that the eigenvalues no longer have
  // opposite signs.
  EXPECT_GT(T(1, 1) * T(2, 2) - T(1, 2) * T(2, 1), 0.0);
  EXPECT_EQ(T(1, 2), T(2, 1));

  Matrix Z(2, 2, 0.0);
  // A zero matrix counts as needing repair too, and its pivots are raised to the floor of 1e-6.
  EXPECT_EQ(check_positive_definite(Z), 2);
  EXPECT_NEAR(Z(1, 1), 1e-6, 1e-20);
  EXPECT_NEAR(Z(2, 2), 1e-6, 1e-20);
}

}  // namespace
