/*
 * Checks the symmetric eigenvalue routines, which work in two stages: a reduction to tridiagonal
 * form that fills d and e, then a QL iteration that turns d into ascending eigenvalues.
 * decompose() runs the pair that also builds eigenvectors, stored as the columns of z; a second
 * pair computes eigenvalues alone and must agree with the first to the last bit. The stages have
 * to run in this order, since the second starts from what the first leaves in d, e and z.
 */
#include "efa/symmetric_eigen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/matrix_builders.h"

namespace {

struct Decomposition {
  Vector d;
  Matrix z;
  int status = -1;
};

// The reduction overwrites its matrix, so z begins as a copy of a and then carries the
// transformation into the QL stage.
Decomposition decompose(const Matrix& a) {
  Decomposition r;
  r.z = a;
  Vector e;
  householder_tridiagonalize(r.z, r.d, e);
  r.status = tridiagonal_ql_eigen(r.d, e, r.z);
  return r;
}

const Matrix kGeneral = matrix_of({{4, 1, -2, 2, 0.5},
                                   {1, 2, 0, 1, -1},
                                   {-2, 0, 3, -2, 0.25},
                                   {2, 1, -2, -1, 3},
                                   {0.5, -1, 0.25, 3, 1}});

}  // namespace

TEST(SymmetricEigen, OrderOneAndDiagonalMatrices) {
  const Decomposition one = decompose(matrix_of({{-2.5}}));
  EXPECT_EQ(one.status, kConditionOk);
  EXPECT_EQ(one.d(1), -2.5);
  EXPECT_EQ(one.z(1, 1), 1.0);
  // The sort exchanges columns: (2, 2, 1) gives (1, 2, 2) with vectors e3, e2, e1.
  const Decomposition diag = decompose(matrix_of({{2, 0, 0}, {0, 2, 0}, {0, 0, 1}}));
  EXPECT_EQ(diag.d(1), 1.0);
  EXPECT_EQ(diag.d(2), 2.0);
  EXPECT_EQ(diag.d(3), 2.0);
  // Position 1 trades places with the smallest value at position 3, taking its column along. A
  // stable sort would give e3, e1, e2 instead.
  EXPECT_EQ(diag.z, matrix_of({{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}));
}

TEST(SymmetricEigen, TwoByTwoAscending) {
  const Decomposition r = decompose(matrix_of({{2, 1}, {1, 2}}));
  EXPECT_NEAR(r.d(1), 1.0, 1e-15);
  EXPECT_NEAR(r.d(2), 3.0, 1e-15);
  // The sign of an eigenvector is arbitrary, so the test compares the components with each other
  // and then their size.
  EXPECT_NEAR(r.z(1, 1), -r.z(2, 1), 1e-15);
  EXPECT_NEAR(r.z(1, 2), r.z(2, 2), 1e-15);
  EXPECT_NEAR(std::abs(r.z(1, 2)), 1.0 / std::sqrt(2.0), 1e-15);
}

// Reference eigenvalues: numpy.linalg.eigvalsh of the same matrix.
TEST(SymmetricEigen, GeneralMatrixMatchesReferenceAndReconstructs) {
  const Decomposition r = decompose(kGeneral);
  ASSERT_EQ(r.status, kConditionOk);
  const double expected[] = {-3.995997984665604, 0.9516995196239824, 2.031120955337189, 2.9457692727940783,
                             7.067408236910353};
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(r.d(k), expected[k - 1], 1e-12);
  for (int i = 1; i <= 5; ++i)
    for (int k = 1; k <= 5; ++k) {
      // av is element (i, k) of A z, which must equal d(k) z(i, k); vv is element (i, k) of z'z,
      // which must be the identity. Neither check depends on the signs of the columns.
      double av = 0.0, vv = 0.0;
      for (int j = 1; j <= 5; ++j) {
        av += kGeneral(i, j) * r.z(j, k);
        vv += r.z(j, i) * r.z(j, k);
      }
      EXPECT_NEAR(av, r.d(k) * r.z(i, k), 1e-12);
      EXPECT_NEAR(vv, i == k ? 1.0 : 0.0, 1e-13);
    }
}

TEST(SymmetricEigen, ValuesOnlyGivesTheSameEigenvaluesFromTheLowerTriangle) {
  Matrix a = kGeneral;
  for (int i = 1; i <= 5; ++i)
    for (int j = i + 1; j <= 5; ++j) a(i, j) = 99.0;  // the upper triangle is not read
  Vector d, e;
  tridiagonalize_values_only(a, d, e);
  ASSERT_EQ(tridiagonal_ql_values_only(d, e), kConditionOk);
  const Decomposition full = decompose(kGeneral);
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(d(k), full.d(k), 1e-13);
}

// The reports that print eigenvalues alone take the values-only path, and the
// figures must be those of the full decomposition to the last bit: both paths
// do the same arithmetic on d and e.
TEST(SymmetricEigen, ValuesOnlyEigenvaluesAreThoseOfTheFullDecompositionBitForBit) {
  struct Case {
    const char* what;
    Matrix a;
  };
  // A symmetric 18 x 18 matrix from a fixed linear congruential stream, one
  // with a repeated eigenvalue, and one of rank one.
  Matrix random(18, 18);
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same matrix on each
  // run.
  unsigned state = 12345u;
  for (int j = 1; j <= 18; ++j)
    for (int i = j; i <= 18; ++i) {
      state = state * 1103515245u + 12345u;
      // The shift leaves 24 bits of a 32-bit state, and dividing by 2^24 gives a value in [0, 1),
      // moved here to [-0.5, 0.5). Both halves are set to keep the matrix symmetric.
      random(i, j) = random(j, i) = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    }
  // The last two have the eigenvalues 1, 3, 3, 3 and 0, 0, 14.
  const Case cases[] = {
      {"general 5 x 5", kGeneral},
      {"random 18 x 18", random},
      {"repeated eigenvalue", matrix_of({{2, 1, 0, 0}, {1, 2, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 3}})},
      {"rank one", matrix_of({{1, 2, 3}, {2, 4, 6}, {3, 6, 9}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reduction may overwrite its argument, and c.a is needed again for the full
    // decomposition.
    Matrix work = c.a;
    Vector d, e;
    tridiagonalize_values_only(work, d, e);
    ASSERT_EQ(tridiagonal_ql_values_only(d, e), kConditionOk);
    const Decomposition full = decompose(c.a);
    ASSERT_EQ(full.status, kConditionOk);
    EXPECT_EQ(d, full.d);
  }
}

TEST(SymmetricEigen, NonFiniteMatrixEndsInAStatusNotAHang) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Comparisons with NaN are false, so a convergence test alone might never end the iteration; the
  // status has to come from a limit or a check.
  EXPECT_EQ(decompose(matrix_of({{1, nan, 0}, {nan, 2, 1}, {0, 1, 3}})).status, kNoConvergence);
  // The infinity sits in the lower triangle, the half that the values-only path reads.
  Matrix a = matrix_of({{1, 0}, {std::numeric_limits<double>::infinity(), 1}});
  Vector d, e;
  tridiagonalize_values_only(a, d, e);
  EXPECT_EQ(tridiagonal_ql_values_only(d, e), kNoConvergence);
}

TEST(SymmetricEigen, ReversalGivesDescendingDecomposition) {
  Decomposition r = decompose(kGeneral);
  const Decomposition ascending = r;
  reverse_vector(r.d, 5);
  // Values and columns must be reversed together, or each eigenvalue would be paired with the
  // wrong vector. Column k comes from 6 - k, so column 3 stays in place.
  reverse_columns(r.z, 5);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(r.d(k), ascending.d(6 - k));
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(r.z(i, k), ascending.z(i, 6 - k));
  }
}

TEST(HypotScaled, ExactAndOverflowFree) {
  EXPECT_EQ(hypot_scaled(3, 4), 5.0);
  EXPECT_EQ(hypot_scaled(-4, 3), 5.0);
  EXPECT_EQ(hypot_scaled(0, 0), 0.0);
  // Squaring 1e300 would overflow and squaring 1e-300 would underflow to 0. Dividing by the scale
  // makes the tolerance relative.
  EXPECT_NEAR(hypot_scaled(1e300, 1e300) / 1e300, std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(hypot_scaled(1e-300, 1e-300) / 1e-300, std::sqrt(2.0), 1e-15);
}

TEST(OuterProductReal, IsXiTimesYj) {
  Vector x(2), y(3);
  x(1) = 2;
  x(2) = -1;
  y(1) = 1;
  y(2) = 3;
  y(3) = 0.5;
  const Matrix o = outer_product_real(x, y);
  ASSERT_EQ(o.rows(), 2);
  ASSERT_EQ(o.cols(), 3);
  // x(2) * y(2) = -1 * 3; x gives the rows and y the columns.
  EXPECT_EQ(o(2, 2), -3.0);
  EXPECT_EQ(o(1, 3), 1.0);
}
