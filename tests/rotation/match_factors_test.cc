#include "rotation/match_factors.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/matrix_builders.h"
#include "util/matrix_algebra.h"

namespace {

// Q' X Q for each lag of a set, the way the factors f~ = Q' f carry it.
template <typename Set>
Set conjugated(const Set& S, const Matrix& Q, int first_lag, int last_lag) {
  Set R = S;
  for (int k = first_lag; k <= last_lag; ++k) set_lag_block(R, k, multiply(multiply(transpose(Q), lag_block(S, k)), Q));
  return R;
}

void expect_near(const Matrix& X, const Matrix& Y) {
  for (int j = 1; j <= X.cols(); ++j)
    for (int i = 1; i <= X.rows(); ++i) EXPECT_NEAR(X(i, j), Y(i, j), 1e-15) << "(" << i << "," << j << ")";
}

}  // namespace

// A solution whose factors are the target's with factors 1 and 3 traded and
// the new first one reflected comes back in order and sign, every carried
// matrix with it; the diagonals keep their signs.
TEST(MatchFactorsToOrderMatrix, RestoresTradedAndReflectedFactors) {
  const int p = 4, m = 3;
  Matrix T(p, m);
  const double t[4][3] = {{0.8, 0.1, 0.0}, {0.7, 0.0, 0.2}, {0.1, 0.9, 0.1}, {0.0, 0.2, 0.6}};
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= m; ++j) T(i, j) = t[i - 1][j - 1];
  const IntMatrix W(p, m, 1);
  Matrix S(m, m);
  Matrix3 A(2, m, m), B(1, m, m);
  Matrix Psi(m, m);
  LaggedArray lags(1, m, m);
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= m; ++j) {
      S(i, j) = i == j ? 1.0 : 0.1 * (i + j);
      A(1, i, j) = 0.1 * i + 0.01 * j;
      A(2, i, j) = -0.02 * i * j + 0.05;
      B(1, i, j) = 0.03 * (i - j) + 0.2;
      Psi(i, j) = i == j ? 0.5 + 0.1 * i : 0.04 * (i + j);
      lags(0, i, j) = S(i, j);
      lags(1, i, j) = 0.2 * i - 0.05 * j;
    }
  }
  // Q: trade factors 1 and 3, reflect the new first factor.
  Matrix Q(m, m);
  Q(3, 1) = -1.0;
  Q(2, 2) = 1.0;
  Q(1, 3) = 1.0;
  Matrix L = multiply(T, Q);
  Vector Phi = packed_of(multiply(multiply(transpose(Q), S), Q));
  Matrix3 As = conjugated(A, Q, 1, 2), Bs = conjugated(B, Q, 1, 1);
  Matrix Psis = multiply(multiply(transpose(Q), Psi), Q);
  LaggedArray lagss = conjugated(lags, Q, 0, 1);
  std::ostringstream report;
  match_factors_to_order_matrix(L, T, W, {&Phi, &As, &Bs, &Psis, &lagss}, report);
  expect_near(L, T);
  expect_near(symmetric_of(Phi, m), S);
  EXPECT_EQ(As, A);
  EXPECT_EQ(Bs, B);
  expect_near(Psis, Psi);
  EXPECT_EQ(lagss, lags);
  EXPECT_EQ(report.str(), "");
}

TEST(MatchFactorsToOrderMatrix, OneFactorIsOnlyReflected) {
  Matrix L(3, 1, -0.5);
  const Matrix T(3, 1, 0.4);
  std::ostringstream report;
  match_factors_to_order_matrix(L, T, IntMatrix(3, 1, 1), {}, report);
  EXPECT_EQ(L, Matrix(3, 1, 0.5));
  EXPECT_EQ(report.str(), "");
}

TEST(MatchFactorsToOrderMatrix, ColumnWithoutMarkedCellsIsNeverReflected) {
  // Column 2 has no marked cell: it takes part in no exchange of its own and
  // keeps its sign; column 1 runs against its target and is reflected.
  Matrix L(2, 2);
  L(1, 1) = -0.9;
  L(2, 1) = -0.1;
  L(1, 2) = -0.2;
  L(2, 2) = -0.8;
  Matrix T(2, 2);
  T(1, 1) = 0.9;
  IntMatrix W(2, 2, 0);
  W(1, 1) = 1;
  std::ostringstream report;
  match_factors_to_order_matrix(L, T, W, {}, report);
  EXPECT_EQ(L(1, 1), 0.9);
  EXPECT_EQ(L(2, 1), 0.1);
  EXPECT_EQ(L(1, 2), -0.2);
  EXPECT_EQ(L(2, 2), -0.8);
}

TEST(ReflectToZeroTarget, UsesAllRowsAndSparesExemptFactors) {
  // Marked cells hold zeros (sum 0), the unmarked ones 9: the sign follows
  // the loadings outside the marked cells.
  Matrix L(3, 2);
  L(1, 1) = 0.05;
  L(2, 1) = -0.7;
  L(3, 1) = -0.6;
  L(1, 2) = -0.8;
  L(2, 2) = 0.1;
  L(3, 2) = 0.02;
  Matrix T(3, 2, 9.0);
  T(1, 1) = 0.0;
  T(2, 2) = T(3, 2) = 0.0;
  IntMatrix W(3, 2, 0);
  W(1, 1) = W(2, 2) = W(3, 2) = 1;
  Vector Phi(3);
  Phi(1) = Phi(3) = 1.0;
  Phi(2) = 0.3;
  {
    Matrix R = L;
    Vector P = Phi;
    reflect_to_zero_target(R, T, W, {&P}, nullptr);
    EXPECT_EQ(R(2, 1), 0.7);
    EXPECT_EQ(R(1, 2), 0.8);
    EXPECT_EQ(P(2), 0.3);  // both reflected: the correlation keeps its sign
  }
  {
    Matrix R = L;
    Vector P = Phi;
    IntVector exempt(2);
    exempt(2) = 1;
    reflect_to_zero_target(R, T, W, {&P}, &exempt);
    EXPECT_EQ(R(2, 1), 0.7);
    EXPECT_EQ(R(1, 2), -0.8);
    EXPECT_EQ(P(2), -0.3);
  }
  {
    // Marked values that do not sum to 0: nothing is reflected.
    Matrix R = L;
    Matrix T1 = T;
    T1(1, 1) = 0.5;
    reflect_to_zero_target(R, T1, W, {}, nullptr);
    EXPECT_EQ(R, L);
  }
}
