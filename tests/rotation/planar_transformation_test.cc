/*
 * Checks the steps that move one pair of factors at a time, the scoring of such a step, and the
 * final ordering of factors. The tests of whole solutions change one Solution in place and hold it
 * against an untouched one, either exactly or against full matrix products. RotGetFVal is tied to
 * the same step: its value must equal the criterion computed after transform_factor_pair has moved
 * a second solution by the same parameter. Failing steps must be reported through a code or flag.
 */
#include "rotation/planar_transformation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "support/matrix_builders.h"
#include "util/matrix_algebra.h"

namespace {

// The sizes of X set the loops, so Y must be at least as large. A failure prints the cell, counted
// from 1.
void expect_near(const Matrix& X, const Matrix& Y, double tol) {
  for (int j = 1; j <= X.cols(); ++j)
    for (int i = 1; i <= X.rows(); ++i) EXPECT_NEAR(X(i, j), Y(i, j), tol) << "(" << i << "," << j << ")";
}

// A three-factor dynamic solution without special structure.
struct Solution {
  Matrix L{5, 3};
  Vector Phi;
  Matrix3 A{2, 3, 3};
  Matrix3 B{1, 3, 3};
  Matrix Psi{3, 3};
  LaggedArray lags{2, 3, 3};

  Solution() {
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 3; ++j) L(i, j) = 0.1 * i - 0.07 * j * j + 0.05 * i * j;
    Matrix S(3, 3);
    S(1, 1) = S(2, 2) = S(3, 3) = 1.0;
    S(2, 1) = S(1, 2) = 0.3;
    S(3, 1) = S(1, 3) = -0.2;
    S(3, 2) = S(2, 3) = 0.4;
    // Phi is kept as a packed triangle in the order (1,1), (2,1), (2,2) and so on, six values for
    // three factors.
    Phi = packed_of(S);
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        A(1, i, j) = 0.1 * i - 0.05 * j;
        A(2, i, j) = 0.02 * i * j;
        B(1, i, j) = 0.03 * (i - j) + 0.1;
        Psi(i, j) = i == j ? 0.6 + 0.1 * i : 0.05 * (i + j);
        // Lag 0 repeats the factor correlations, so the set starts out consistent with Phi. The
        // later lags are not symmetric: lags(1, 1, 2) is 0.14 and lags(1, 2, 1) is 0.27.
        for (int k = 0; k <= 2; ++k) lags(k, i, j) = k == 0 ? S(i, j) : 0.1 * (k + i) - 0.03 * j;
      }
    }
  }
  // Hands out pointers to the members, so a transformation changes this object itself, and the
  // result must not be used after the Solution is gone.
  CarriedMatrices carried() { return {&Phi, &A, &B, &Psi, &lags}; }
};

}  // namespace

TEST(PlanarTransformation, ZeroParameterChangesNothing) {
  Solution s;
  const Solution before;
  rotate_factor_pair(s.L, 1, 3, 0.0);
  EXPECT_EQ(s.L, before.L);
  ASSERT_EQ(transform_factor_pair(s.L, 3, 1, 0.0, s.carried()), 0);
  EXPECT_EQ(s.L, before.L);
  EXPECT_EQ(s.Phi, before.Phi);
  EXPECT_EQ(s.A, before.A);
  EXPECT_EQ(s.B, before.B);
  EXPECT_EQ(s.Psi, before.Psi);
  EXPECT_EQ(s.lags, before.lags);
}

TEST(PlanarTransformation, OrthogonalRotationTurnsThePairAndKeepsLLt) {
  Solution s;
  const Matrix L0 = s.L;
  // The parameter 1 is a quarter turn: column 1 takes over column 3, and column 3 takes the
  // negated column 1. The second turn below names the pair in descending order, and L L' is
  // compared with the loadings from before both turns.
  rotate_factor_pair(s.L, 1, 3, 1.0);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NEAR(s.L(i, 1), L0(i, 3), 1e-15);
    EXPECT_NEAR(s.L(i, 3), -L0(i, 1), 1e-15);
    EXPECT_EQ(s.L(i, 2), L0(i, 2));
  }
  rotate_factor_pair(s.L, 2, 1, -0.37);
  expect_near(multiply(s.L, transpose(s.L)), multiply(L0, transpose(L0)), 1e-14);
}

// The in-place steps against the matrix products they stand for: with T the
// identity except row p = (e_p + t e_q) / D, L T^-1, T Phi T', T W T^-1 for
// the weights and T X T' for Psi and the lagged correlations.
TEST(PlanarTransformation, ObliqueTransformationIsTheSimilarityOfItsMatrix) {
  struct Case {
    int p, q;
    double t;
  };
  for (const Case c : {Case{1, 2, 0.7}, Case{3, 1, -0.45}, Case{2, 3, 1.3}}) {
    SCOPED_TRACE(std::to_string(c.p) + "," + std::to_string(c.q));
    Solution s;
    const Solution before;
    const double phi_pq = symmetric_of(before.Phi, 3)(c.p, c.q);
    // D is the standard deviation of f_p + t f_q, and dividing by it brings the new factor back to
    // unit variance. For the first case it is sqrt(1 + 2 * 0.7 * 0.3 + 0.49) = sqrt(1.91).
    const double D = std::sqrt(1.0 + 2.0 * c.t * phi_pq + c.t * c.t);
    Matrix T(3, 3), Tinv(3, 3);
    for (int i = 1; i <= 3; ++i) T(i, i) = Tinv(i, i) = 1.0;
    T(c.p, c.p) = 1.0 / D;
    T(c.p, c.q) = c.t / D;
    // Row p of the inverse is (D, -t): times T it gives D / D = 1 at p and -t / D + t / D = 0 at
    // q. On the loadings it multiplies column p by D and subtracts t times the old column p from
    // column q.
    Tinv(c.p, c.p) = D;
    Tinv(c.p, c.q) = -c.t;
    expect_near(multiply(T, Tinv), multiply(Tinv, T), 1e-15);

    ASSERT_EQ(transform_factor_pair(s.L, c.p, c.q, c.t, s.carried()), 0);
    expect_near(s.L, multiply(before.L, Tinv), 1e-14);
    const Matrix Phi_new = symmetric_of(s.Phi, 3);
    expect_near(Phi_new, multiply(multiply(T, symmetric_of(before.Phi, 3)), transpose(T)), 1e-14);
    // The variance of the moved factor must be exactly 1, with no rounding left over.
    EXPECT_EQ(Phi_new(c.p, c.p), 1.0);
    for (int k = 1; k <= 2; ++k)
      expect_near(lag_block(s.A, k), multiply(multiply(T, lag_block(before.A, k)), Tinv), 1e-14);
    expect_near(lag_block(s.B, 1), multiply(multiply(T, lag_block(before.B, 1)), Tinv), 1e-14);
    expect_near(s.Psi, multiply(multiply(T, before.Psi), transpose(T)), 1e-14);
    for (int k = 0; k <= 2; ++k)
      expect_near(lag_block(s.lags, k), multiply(multiply(T, lag_block(before.lags, k)), transpose(T)), 1e-14);
    // The implied correlations stay.
    expect_near(multiply(multiply(s.L, Phi_new), transpose(s.L)),
                multiply(multiply(before.L, symmetric_of(before.Phi, 3)), transpose(before.L)), 1e-14);
  }
}

TEST(PlanarTransformation, WorkedObliqueStep) {
  Matrix L(2, 2);
  L(1, 1) = 0.8;
  L(1, 2) = 0.1;
  L(2, 1) = 0.2;
  L(2, 2) = 0.7;
  Vector Phi(3);
  Phi(1) = Phi(3) = 1.0;
  Phi(2) = 0.3;
  ASSERT_EQ(transform_factor_pair(L, 1, 2, 0.7, {&Phi}), 0);
  // The new correlation is (0.3 + 0.7) / sqrt(1.91), about 0.724. L(1, 1) grows to about 1.106 and
  // L(1, 2) falls to 0.1 - 0.56 = -0.46.
  EXPECT_NEAR(Phi(2), 1.0 / std::sqrt(1.91), 1e-15);
  EXPECT_NEAR(L(1, 1), 0.8 * std::sqrt(1.91), 1e-15);
  EXPECT_NEAR(L(1, 2), 0.1 - 0.7 * 0.8, 1e-15);
}

TEST(PlanarTransformation, ImpossibleObliqueStepChangesNothing) {
  Solution s;
  // With a correlation of -1 and t = 1 the variance of f_1 + f_2 is 1 - 2 + 1 = 0, so there is
  // nothing to divide by.
  s.Phi(packed_index(2, 1)) = -1.0;
  const Solution before = s;
  EXPECT_EQ(transform_factor_pair(s.L, 1, 2, 1.0, s.carried()), 1);
  EXPECT_EQ(s.L, before.L);
  EXPECT_EQ(s.Phi, before.Phi);
  EXPECT_EQ(s.A, before.A);
  EXPECT_EQ(s.Psi, before.Psi);
  EXPECT_EQ(s.lags, before.lags);

  RotationCriterion criterion;
  criterion.name = "CF-VARIMAX";
  std::ostringstream report;
  int flag = 0;
  CriterionWork work;
  const double value = RotGetFVal(1.0, criterion, s.L, 1, 2, flag, &s.Phi, &s.A, nullptr, report, work);
  EXPECT_EQ(flag, kTransformImpossible);
  // An infinite value keeps a search for the minimum from choosing the impossible step.
  EXPECT_EQ(value, std::numeric_limits<double>::infinity());
}

TEST(RotGetFVal, ScoresTransformedCopiesAndLeavesTheSolution) {
  Solution s;
  const Solution before;
  RotationCriterion criterion;
  criterion.name = "MPARSIMAX";
  const Vector weights(4, 1.0);
  criterion.block_weights = &weights;
  std::ostringstream report;
  // The odd starting value shows that a successful evaluation really sets the flag to 0.
  int flag = -7;
  CriterionWork work;  // one set of copies for all the evaluations below, as a rotation keeps it
  const double value = RotGetFVal(0.4, criterion, s.L, 2, 3, flag, &s.Phi, &s.A, &s.B, report, work);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(s.L, before.L);
  EXPECT_EQ(s.Phi, before.Phi);
  EXPECT_EQ(s.A, before.A);
  EXPECT_EQ(s.B, before.B);

  Solution moved;
  ASSERT_EQ(transform_factor_pair(moved.L, 2, 3, 0.4, {&moved.Phi, &moved.A, &moved.B}), 0);
  EXPECT_EQ(value, rotation_criterion_value(criterion, moved.L, &moved.A, &moved.B, report));

  // Orthogonal without Phi; t = 0 scores the solution as it is.
  criterion.name = "CF-QUARTIMAX";
  EXPECT_EQ(RotGetFVal(0.0, criterion, s.L, 1, 2, flag, nullptr, nullptr, nullptr, report, work),
            cf_criterion(s.L, 0.0));
  EXPECT_EQ(flag, 0);
  // The copies of an earlier evaluation do not leak into the next one.
  criterion.name = "MPARSIMAX";
  // Repeats the first evaluation after one that had neither Phi nor weights, using the same work
  // object.
  EXPECT_EQ(RotGetFVal(0.4, criterion, s.L, 2, 3, flag, &s.Phi, &s.A, &s.B, report, work), value);
}

TEST(RotGetFVal, NegativeOrUndefinedValuesAreFailures) {
  Solution s;
  std::ostringstream report;
  int flag = 0;
  CriterionWork work;
  RotationCriterion criterion;
  // The name is matched by case, so the lower-case spelling counts as unknown.
  criterion.name = "cf-varimax";
  EXPECT_EQ(RotGetFVal(0.2, criterion, s.L, 1, 2, flag, nullptr, nullptr, nullptr, report, work), kUnknownCriterion);
  EXPECT_EQ(flag, kCriterionFailed);
  // EPARSIMAX of a weight matrix with a zero diagonal element: 0/0.
  criterion.name = "EPARSIMAX";
  const Vector weights(4, 1.0);
  criterion.block_weights = &weights;
  Matrix3 A(1, 3, 3, 0.0);
  RotGetFVal(0.2, criterion, s.L, 1, 2, flag, &s.Phi, &A, nullptr, report, work);
  EXPECT_EQ(flag, kCriterionFailed);
}

TEST(SortAndReflectFactors, OrdersBySumsOfSquaresThenFixesSigns) {
  // Sums of squares 1, 3, 2; the second column sums to a negative value.
  Matrix L(3, 3);
  L(1, 1) = 1.0;
  L(1, 2) = -1.0;
  L(2, 2) = -1.0;
  L(3, 2) = 1.0;
  L(1, 3) = 1.0;
  L(2, 3) = 1.0;
  const Matrix L0 = L;
  // The columns must come back in the order 2, 3, 1. Old column 2 sums to -1 and is negated, while
  // the other two have positive sums and keep their signs.
  sort_and_reflect_factors(L);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(L(i, 1), -L0(i, 2));
    EXPECT_EQ(L(i, 2), L0(i, 3));
    EXPECT_EQ(L(i, 3), L0(i, 1));
  }
  // Equal sums of squares keep their order; a column summing to 0 is kept.
  Matrix E(2, 3);
  // Columns 1 and 2 both have sum of squares 1 and column 3 has 0.5, so no column moves. Column 2
  // sums to -1.4 and is reflected.
  E(1, 1) = 0.6;
  E(2, 1) = 0.8;
  E(1, 2) = -0.8;
  E(2, 2) = -0.6;
  E(1, 3) = 0.5;
  E(2, 3) = -0.5;
  sort_and_reflect_factors(E);
  EXPECT_EQ(E(1, 1), 0.6);
  EXPECT_EQ(E(1, 2), 0.8);
  EXPECT_EQ(E(2, 2), 0.6);
  EXPECT_EQ(E(1, 3), 0.5);
}
