/*
 * Checks the matrix routines under the factor analysis: sweeps on full and packed matrices, the
 * inverse square root, the triangular factor with its pivot diagnostics, and the inverse and
 * product of packed triangles. Packed matrices hold the lower triangle by rows, so element (3, 2)
 * is number 5. Several routines work in place or report trouble through a code, and the tests pin
 * both habits along with the numbers.
 */
#include "efa/packed_symmetric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "support/matrix_builders.h"
#include "util/fatal_stop.h"

namespace {

// Reads a packed symmetric matrix as if it were full: (2, 3) is looked up as (3, 2).
double sym(const Vector& a, int i, int j) { return i >= j ? a(packed_index(i, j)) : a(packed_index(j, i)); }

struct TriResult {
  Vector u;
  double logdet = 0.0;
  int nzero = 0;
  double ratio = 0.0;
};

// Drops the console text, which matters just for the order 0 case tested separately.
TriResult tri(const Vector& a, int n) {
  TriResult r;
  std::ostringstream console;
  TRI(a, n, r.u, r.logdet, r.nzero, r.ratio, console);
  return r;
}

}  // namespace

TEST(PivotSweep, OneByOneAndSweepingEveryDiagonalPivotInverts) {
  Matrix one(1, 1, 4.0);
  pivot_sweep(one, 1, 1, 1);
  EXPECT_EQ(one(1, 1), 0.25);
  // Reference inverse: numpy.linalg.inv of the same matrix.
  Matrix a(3, 3);
  const double rows[3][3] = {{4, 1, 2}, {1, 3, 0.5}, {2, 0.5, 5}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) a(i, j) = rows[i - 1][j - 1];
  // Each diagonal pivot is swept once, and the matrix turns into its inverse in place. A pivot
  // must not be 0 when its turn comes; the second one here has become 3 - 1 * 1 / 4 = 2.75.
  for (int k = 1; k <= 3; ++k) pivot_sweep(a, 3, k, k);
  const double inverse[3][3] = {{0.33522727272727276, -0.09090909090909091, -0.125},
                                {-0.09090909090909091, 0.36363636363636365, 0.0},
                                {-0.125, 0.0, 0.25}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(a(i, j), inverse[i - 1][j - 1], 1e-15);
}

TEST(PivotSweep, OffDiagonalPivot) {
  // Sweep on (1, 2) of a correlation matrix; reference values worked by hand.
  Matrix a(3, 3);
  const double rows[3][3] = {{1, .5, .4}, {.5, 1, .3}, {.4, .3, 1}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) a(i, j) = rows[i - 1][j - 1];
  pivot_sweep(a, 3, 1, 2);
  // The pivot is 0.5. Its row is divided by it (0.4 / 0.5 = 0.8), its column is divided and
  // negated (-0.3 / 0.5 = -0.6), and any other element loses the product of its row and column
  // partners over the pivot: 1 - 0.3 * 0.4 / 0.5 = 0.76.
  const double expected[3][3] = {{2, 2, 0.8}, {-1.5, -2, -0.5}, {-0.2, -0.6, 0.76}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(a(i, j), expected[i - 1][j - 1], 1e-15);
}

TEST(PackedSweepSigned, SweepingTwiceRestoresMatrixAndSign) {
  const Vector original = vector_of({4, 1, 3, 2, 0.5, 5, -1, 0.25, 0.75, 2});
  Vector a = original;
  IntVector signs(4, 1);
  // The sign vector records which pivots are swept in. It has to be kept with the matrix, because
  // the second sweep depends on it to undo the first.
  packed_sweep_signed(a, signs, 4, 2);
  EXPECT_EQ(signs(2), -1);
  packed_sweep_signed(a, signs, 4, 2);
  EXPECT_EQ(signs(2), 1);
  for (int c = 1; c <= 10; ++c) EXPECT_NEAR(a(c), original(c), 1e-15);
}

TEST(PackedSweepSigned, SweptAugmentedMatrixHoldsTheNewtonStep) {
  // [H g; g' 1] swept on both pivots of H: the last row holds -H⁻¹g and the
  // corner 1 - g'H⁻¹g.
  const double h11 = 2, h21 = 0.5, h22 = 1, g1 = 0.3, g2 = -0.4;
  Vector a = vector_of({h11, h21, h22, g1, g2, 1});
  IntVector signs(3, 1);
  packed_sweep_signed(a, signs, 3, 1);
  packed_sweep_signed(a, signs, 3, 2);
  const double det = h11 * h22 - h21 * h21;
  // With det = 1.75, x1 = 0.5 / 1.75 ≈ 0.2857 and x2 = -0.95 / 1.75 ≈ -0.5429, so the corner
  // becomes about 0.6971.
  const double x1 = (h22 * g1 - h21 * g2) / det;  // H⁻¹g
  const double x2 = (h11 * g2 - h21 * g1) / det;
  EXPECT_NEAR(a(packed_index(3, 1)), -x1, 1e-15);
  EXPECT_NEAR(a(packed_index(3, 2)), -x2, 1e-15);
  EXPECT_NEAR(a(packed_index(3, 3)), 1 - (g1 * x1 + g2 * x2), 1e-15);
  // Compared by magnitude, which leaves the stored sign of the swept block open.
  EXPECT_NEAR(std::abs(a(packed_index(1, 1))), h22 / det, 1e-15);
}

TEST(PackedInverseSqrt, SquaresToTheInverseAndFlagsNonPositiveMatrices) {
  const Vector s = vector_of({2, 0.5, 1, 0.25, -0.3, 1.5});
  Vector r;
  ASSERT_EQ(packed_inverse_sqrt(3, s, r), 0);
  // r S r = I
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double v = 0.0;
      for (int k = 1; k <= 3; ++k)
        for (int l = 1; l <= 3; ++l) v += sym(r, i, k) * sym(s, k, l) * sym(r, l, j);
      EXPECT_NEAR(v, i == j ? 1.0 : 0.0, 1e-14);
    }
  // The sevens show that a failed call leaves its output alone.
  Vector untouched = vector_of({7, 7, 7});
  EXPECT_EQ(packed_inverse_sqrt(2, vector_of({1, 2, 1}), untouched), 1);  // eigenvalue -1
  EXPECT_EQ(packed_inverse_sqrt(2, vector_of({1, 1, 1}), untouched), 1);  // eigenvalue 0
  EXPECT_EQ(untouched, vector_of({7, 7, 7}));
}

TEST(Tri, FactorsAndCountsZeroPivots) {
  struct Case {
    const char* what;
    Vector a;
    int n;
    Vector u;
    double logdet;
    int nzero;
    double ratio;
  };
  // The factor is lower triangular. For "det 8" it is 2, 1, sqrt(3 - 1²), and the ratio is the
  // reduced pivot 2 over the original diagonal 3. In "indefinite" the second pivot is 1 - 2² = -3:
  // its place in the factor becomes 0, nzero is negative, and -1e100 stands in for the logarithm.
  const std::vector<Case> cases = {
      {"identity", vector_of({1, 0, 1, 0, 0, 1}), 3, vector_of({1, 0, 1, 0, 0, 1}), 0.0, 0, 1.0},
      {"singular", vector_of({1, 1, 1}), 2, vector_of({1, 1, 0}), -1e100, 1, 0.0},
      {"indefinite", vector_of({1, 2, 1}), 2, vector_of({1, 2, 0}), -1e100, -1, -3.0},
      {"det 8", vector_of({4, 2, 3}), 2, vector_of({2, 1, std::sqrt(2.0)}), std::log(8.0), 0, 2.0 / 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TriResult r = tri(c.a, c.n);
    for (int k = 1; k <= c.u.size(); ++k) EXPECT_NEAR(r.u(k), c.u(k), 1e-15);
    EXPECT_NEAR(r.logdet, c.logdet, 1e-15);
    EXPECT_EQ(r.nzero, c.nzero);
    EXPECT_NEAR(r.ratio, c.ratio, 1e-15);
  }
}

TEST(Tri, MayFactorInPlaceAndStopsOnEmptyOrder) {
  Vector a = vector_of({4, 2, 3});
  double logdet = 0.0, ratio = 0.0;
  int nzero = 0;
  std::ostringstream console;
  // Input and output are the same vector.
  TRI(a, 2, a, logdet, nzero, ratio, console);
  EXPECT_EQ(a(1), 2.0);
  EXPECT_EQ(a(2), 1.0);
  EXPECT_THROW(TRI(a, 0, a, logdet, nzero, ratio, console), FatalStop);
  // The exact text also shows that the successful call before wrote nothing.
  EXPECT_EQ(console.str(), " * SUBROUTINE TRI . N =   0\n");
}

TEST(PackedLowerInverse, InvertsAndZeroesRowsOfZeroPivots) {
  Vector t = vector_of({2, 1, 4});
  Vector tinv;
  packed_lower_inverse(t, 2, tinv);
  // The off-diagonal element is -1 / (2 * 4) = -0.125.
  EXPECT_EQ(tinv, vector_of({0.5, -0.125, 0.25}));
  packed_lower_inverse(t, 2, t);  // in place
  EXPECT_EQ(t, vector_of({0.5, -0.125, 0.25}));
  // The zero pivot clears its own row instead of causing a division by zero; row 1 is still
  // inverted.
  packed_lower_inverse(vector_of({2, 1, 0}), 2, tinv);
  EXPECT_EQ(tinv, vector_of({0.5, 0, 0}));
}

TEST(PackedLowerTimesVector, MultipliesByTheTriangle) {
  const Vector t = vector_of({2, 1, 4, -1, 0.5, 3});
  Vector x = vector_of({1, 0, 2});
  // Filled with nines so that any use of its starting content would show in x.
  Vector w(3, 9.0);
  packed_lower_times_vector(t, 3, x, w);
  // The last element is -1 * 1 + 0.5 * 0 + 3 * 2 = 5. The product replaces x, although each row
  // needs the original values.
  EXPECT_EQ(x, vector_of({2, 1, 5}));
}
