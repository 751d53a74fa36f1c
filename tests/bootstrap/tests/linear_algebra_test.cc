// LU decomposition and substitution against numpy.linalg.solve and det, the
// mirrored copy, the smallest eigenvalue against numpy.linalg.eigvalsh, and
// the ridges of the beta fit and of MNRS2 (generator:
// tests/fixtures/bootstrap/tests/make_smoothing_references.py).
#include "bootstrap/tests/linear_algebra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "bootstrap/tests/mnrs2.h"
#include "smoothing_test_support.h"
#include "util/condition_codes.h"
#include "util/fatal_stop.h"

namespace {

using namespace bootstrap;

TEST(Ludcmp, SolvesAndGivesTheDeterminantsSign) {
  Matrix a = matrix_by_columns(4, 4, references::lu_matrix);
  IntVector indx(4);
  double parity = 0.0;
  ludcmp(a, indx, parity);
  // ludcmp overwrites a with its factors and sets parity to the sign of the row exchanges, so the
  // determinant is that sign times the product of the diagonal.
  double determinant = parity;
  for (int i = 1; i <= 4; ++i) determinant *= a(i, i);
  EXPECT_NEAR(determinant, references::lu_determinant[0], 1e-12 * std::abs(references::lu_determinant[0]));
  Vector b = to_vector(references::lu_rhs);
  // Needs the factored a and the indx of the same ludcmp call; the solution replaces the right
  // side in b.
  lubksb(a, indx, b);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(b(i), references::lu_solution[static_cast<std::size_t>(i - 1)], 1e-14);
}

TEST(Lubksb, LeadingZerosOfTheRightSideAreSkipped) {
  // A lower-triangular system: with b = (0, 0, 1) the first two unknowns are 0.
  Matrix a(3, 3, 0.0);
  a(1, 1) = 2.0;
  a(2, 1) = 1.0;
  a(2, 2) = 4.0;
  a(3, 1) = -1.0;
  a(3, 2) = 3.0;
  a(3, 3) = 5.0;
  // The factors go into a copy because the check below multiplies the untouched a by the solution,
  // here (0, 0, 0.2), to get (0, 0, 1) back.
  Matrix lu = a;
  IntVector indx(3);
  double parity = 0.0;
  ludcmp(lu, indx, parity);
  Vector b(3, 0.0);
  b(3) = 1.0;
  lubksb(lu, indx, b);
  for (int i = 1; i <= 3; ++i) {
    double row = 0.0;
    for (int j = 1; j <= 3; ++j) row += a(i, j) * b(j);
    EXPECT_NEAR(row, i == 3 ? 1.0 : 0.0, 1e-15);
  }
}

TEST(Ludcmp, RowOfZerosStopsAndSizesAreChecked) {
  Matrix a(2, 2, 0.0);
  a(1, 1) = 1.0;
  a(1, 2) = 2.0;
  // Row 2 is (0, 1e-17), tiny but not exactly zero, and must still stop as singular.
  a(2, 2) = 1e-17;
  IntVector indx(2);
  double parity = 0.0;
  std::ostringstream console;
  EXPECT_THROW(ludcmp(a, indx, parity, console), FatalStop);
  EXPECT_EQ(console.str(), " nrerror: singular matrix in ludcmp\n program terminated by nrerror\n");

  Matrix b(2, 2, 1.0);
  // One entry for a 2 x 2 matrix: the size check must stop the call under ludcmp's own tag.
  IntVector short_indx(1);
  std::ostringstream sizes;
  EXPECT_THROW(ludcmp(b, short_indx, parity, sizes), FatalStop);
  EXPECT_NE(sizes.str().find("assert_eq failed with this tag: ludcmp"), std::string::npos);
}

TEST(SymmetrizeFromLower, MirrorsTheLowerTriangle) {
  Matrix a(3, 3, 0.0);
  // The lower triangle holds 10 i + j and the upper -1, so a -1 in the copy would betray a read
  // from the wrong side; c(1, 3) must be 31.
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) a(i, j) = i >= j ? 10 * i + j : -1.0;
  Matrix c;
  symmetrize_from_lower(a, c);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(c(i, j), i >= j ? a(i, j) : a(j, i));
}

TEST(SmallestEigenvalue, AgreesWithNumpyAndReportsANonFiniteMatrix) {
  Matrix s = matrix_by_columns(3, 3, references::symmetric_matrix);
  for (int i = 1; i <= 3; ++i)
    for (int j = i + 1; j <= 3; ++j) s(i, j) = 99.0;  // only the lower triangle is read
  double lambda = 0.0;
  ASSERT_EQ(smallest_eigenvalue(s, lambda), kConditionOk);
  EXPECT_NEAR(lambda, references::symmetric_eigenvalues[0], 1e-14);
  // The NaN sits in the lower triangle, the part that is read; the failure comes back as a
  // condition code, and lambda is not looked at again.
  s(2, 1) = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(smallest_eigenvalue(s, lambda), kNoConvergence);
}

// A symmetric 2 x 2 matrix with eigenvalues l1, l2 and eigenvectors rotated by 0.4.
Matrix with_eigenvalues(double l1, double l2) {
  const double c = std::cos(0.4), s = std::sin(0.4);
  Matrix h(2, 2);
  // The sum l1 v1 v1' + l2 v2 v2' with v1 = (c, s) and v2 = (-s, c); its trace is l1 + l2, which
  // the ridge test uses.
  h(1, 1) = l1 * c * c + l2 * s * s;
  h(2, 2) = l1 * s * s + l2 * c * c;
  h(1, 2) = h(2, 1) = (l1 - l2) * c * s;
  return h;
}

TEST(RidgeToPositiveDefinite, EigenvaluesMinus3And5GetTheRidge6) {
  // Twice the 3 below zero is added to the diagonal: -3 + 6 = 3 and 5 + 6 = 11.
  Matrix h = with_eigenvalues(-3.0, 5.0);
  ASSERT_EQ(ridge_to_positive_definite(h, 1e-6), kConditionOk);
  double lambda = 0.0;
  ASSERT_EQ(smallest_eigenvalue(h, lambda), kConditionOk);
  EXPECT_NEAR(lambda, 3.0, 1e-13);
  EXPECT_NEAR(h(1, 1) + h(2, 2), 14.0, 1e-13);  // 3 + 11
  // With no negative eigenvalue to double, the second argument is the ridge itself.
  Matrix zero(2, 2, 0.0);
  ASSERT_EQ(ridge_to_positive_definite(zero, 1e-6), kConditionOk);
  EXPECT_EQ(zero(1, 1), 1e-6);
}

TEST(RegulariseHessian, RidgeIsTwiceTheNegativeEigenvalueOrOneTenthAtZero) {
  struct Case {
    const char* what;
    double l1, l2, ridge;
  };
  const Case cases[] = {
      {"smallest eigenvalue -0.3", -0.3, 2.0, 0.6},
      {"smallest eigenvalue exactly 0", 0.0, 1.5, 0.1},
      {"positive definite", 0.2, 3.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the zero case takes the diagonal matrix (0, 1.5): the rotated form could leave a
    // smallest eigenvalue of rounding size, which need not get the ridge 0.1.
    Matrix h = c.what[0] == 's' && c.l1 == 0.0 ? Matrix(2, 2, 0.0) : with_eigenvalues(c.l1, c.l2);
    if (c.l1 == 0.0) h(2, 2) = c.l2;  // an exact zero eigenvalue
    const Matrix before = h;
    ASSERT_EQ(regularise_hessian(h), kConditionOk);
    EXPECT_NEAR(h(1, 1) - before(1, 1), c.ridge, 1e-14);
    EXPECT_NEAR(h(2, 2) - before(2, 2), c.ridge, 1e-14);
    // The ridge touches the diagonal alone, so the off-diagonal element must be bit for bit the
    // same.
    EXPECT_EQ(h(2, 1), before(2, 1));
  }
}

}  // namespace
