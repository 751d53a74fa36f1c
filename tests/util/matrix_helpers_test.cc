/*
 * Checks the matrix helpers on small inputs with known answers: LU inversion and solving, general
 * eigenvalues, Kronecker products, copies, symmetric packing, block indices and index sorting.
 * Several outputs start filled with a marker such as 9.0 or 7.0, which tells a cleared cell from
 * an untouched one. The solvers report failure through return codes, so the tests look at the code
 * before they use a result.
 */
#include "util/matrix_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <sstream>
#include <vector>

#include "support/matrix_builders.h"

namespace {

// Column 1 of E holds the real parts and column 2 the imaginary parts. Sorting by real and then
// imaginary part frees the tests from the order in which eigenvalues are found, and puts the
// conjugate with the negative imaginary part first.
std::vector<std::complex<double>> sorted_eigenvalues(const Matrix& E) {
  std::vector<std::complex<double>> z;
  for (int i = 1; i <= E.rows(); ++i) z.emplace_back(E(i, 1), E(i, 2));
  std::sort(z.begin(), z.end(), [](auto a, auto b) { return a.real() != b.real() ? a.real() < b.real() : a.imag() < b.imag(); });
  return z;
}

}  // namespace

TEST(InvertMatrixLu, ProductWithInverseIsIdentity) {
  const Matrix A = matrix_of({{4, 1, -2, 5}, {1, 2, 0, 1}, {-2, 0, 3, -2}, {-3, 1, -2, -1}});
  Matrix Ainv;
  std::ostringstream console;
  ASSERT_EQ(invert_matrix_lu(A, Ainv, console), kConditionOk);
  // A successful inversion writes nothing to the console.
  EXPECT_EQ(console.str(), "");
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      double s = 0.0;
      for (int k = 1; k <= 4; ++k) s += A(i, k) * Ainv(k, j);
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-13);
    }
}

TEST(InvertMatrixLu, FailuresReportTheCodeAndLeaveTheOutputAlone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    Matrix A;
    int code;
  };
  // In the rank one case row 2 is twice row 1, so elimination leaves an exactly zero pivot: 2 -
  // 0.5 * 4 = 0 with the rows swapped. A NaN entry is reported as singular too, while a matrix
  // without rows counts as a size error.
  const std::vector<Case> cases = {
      {"zero row", matrix_of({{1, 2}, {0, 0}}), kSingular},
      {"rank one", matrix_of({{1, 2}, {2, 4}}), kSingular},
      {"NaN entry", matrix_of({{1, nan}, {0, 1}}), kSingular},
      {"no rows", Matrix(0, 0), kInvalidSizes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 7.0 filling must survive each failure, so a caller's earlier result is not half
    // overwritten.
    Matrix Ainv(2, 2, 7.0);
    std::ostringstream console;
    EXPECT_EQ(invert_matrix_lu(c.A, Ainv, console), c.code);
    EXPECT_EQ(console.str(), c.code == kSingular ? " The problem 1 is    20000\n" : " The problem 1 is    30000\n");
    EXPECT_EQ(Ainv, Matrix(2, 2, 7.0));
  }
}

// Input and output are the same object here, so the routine must be done reading A before it
// stores the inverse. The comparison can be exact because 1/2 and 1/4 have exact binary forms.
TEST(InvertMatrixLu, MayInvertInPlace) {
  Matrix A = matrix_of({{2, 0}, {0, 4}});
  std::ostringstream console;
  ASSERT_EQ(invert_matrix_lu(A, A, console), kConditionOk);
  EXPECT_EQ(A, matrix_of({{0.5, 0}, {0, 0.25}}));
}

// Reference: numpy.linalg.solve on the same system (exact fractions 7/9 ...).
TEST(SolveLinearSystemMultiRhs, SolvesEveryColumnWithOneFactorisation) {
  const Matrix A = matrix_of({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}});
  const Matrix B = matrix_of({{1, 2}, {0, 1}, {3, -1}});
  Matrix X;
  // X is the output and stands before the right-hand sides B. It starts empty and is given its 3 x
  // 2 size by the call. As a check of the first equation, column 1: 2 * 7/9 - 5/9 = 1 = B(1, 1).
  ASSERT_EQ(solve_linear_system_multi_rhs(3, 2, A, X, B), kConditionOk);
  const Matrix expected = matrix_of({{7.0 / 9, 17.0 / 18}, {-5.0 / 9, 1.0 / 9}, {8.0 / 9, -5.0 / 18}});
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(X(i, j), expected(i, j), 1e-14);
}

TEST(SolveLinearSystemMultiRhs, FailedFactorisationReturnsAtOnceAndSolvesNothing) {
  const Matrix singular = matrix_of({{1, 2}, {2, 4}});
  const Matrix B = matrix_of({{1, 2}, {3, 4}});
  Matrix X(2, 2, -1.0);
  EXPECT_EQ(solve_linear_system_multi_rhs(2, 2, singular, X, B), kSingular);
  EXPECT_EQ(X, Matrix(2, 2, -1.0));
  // The matrix is still the singular one, yet the code is kInvalidSizes: the sizes are judged
  // before any factorisation.
  EXPECT_EQ(solve_linear_system_multi_rhs(0, 2, singular, X, B), kInvalidSizes);
  EXPECT_EQ(solve_linear_system_multi_rhs(2, 0, singular, X, B), kInvalidSizes);
}

TEST(GeneralMatrixEigenvalues, OrderOneIsAnsweredDirectly) {
  Matrix E;
  // E gets one row per eigenvalue, real part first, so a real 1 x 1 matrix gives (-3.5, 0). The
  // reduction code is 1 when that step is skipped and 0 when it has run, as for order four below.
  const GeneralEigenCodes codes = general_matrix_eigenvalues(1, matrix_of({{-3.5}}), E);
  EXPECT_EQ(codes.reduction, 1);
  EXPECT_EQ(codes.eigenvalues, kOrderOneAnswered);
  EXPECT_EQ(E, matrix_of({{-3.5, 0.0}}));
}

TEST(GeneralMatrixEigenvalues, OrderTwoSkipsTheReduction) {
  Matrix E;
  // The characteristic polynomial is z² + 1, so the eigenvalues are -i and +i, in that order after
  // sorting.
  const GeneralEigenCodes codes = general_matrix_eigenvalues(2, matrix_of({{0, -1}, {1, 0}}), E);
  EXPECT_EQ(codes.reduction, 1);
  EXPECT_EQ(codes.eigenvalues, kConditionOk);
  const auto z = sorted_eigenvalues(E);
  EXPECT_NEAR(z[0].real(), 0.0, 1e-15);
  EXPECT_NEAR(z[0].imag(), -1.0, 1e-15);
  EXPECT_NEAR(z[1].imag(), 1.0, 1e-15);
}

// Reference: numpy.linalg.eigvals of the same matrix.
TEST(GeneralMatrixEigenvalues, OrderFourMatchesReference) {
  const Matrix A = matrix_of({{4, 1, -2, 5}, {1, 2, 0, 1}, {-2, 0, 3, -2}, {-3, 1, -2, -1}});
  const Matrix copy = A;
  Matrix E;
  const GeneralEigenCodes codes = general_matrix_eigenvalues(4, A, E);
  EXPECT_EQ(codes.reduction, 0);
  EXPECT_EQ(codes.eigenvalues, kConditionOk);
  EXPECT_EQ(A, copy);
  const auto z = sorted_eigenvalues(E);
  // The values sum to the trace of A: 2 * 0.43264 + 2.13473 + 5 = 8 = 4 + 2 + 3 - 1.
  const std::vector<std::complex<double>> expected = {{0.43263577331907677, -2.2283865232835462},
                                                      {0.43263577331907677, 2.2283865232835462},
                                                      {2.1347284533618462, 0.0},
                                                      {5.0, 0.0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(z[i].real(), expected[i].real(), 1e-12);
    EXPECT_NEAR(z[i].imag(), expected[i].imag(), 1e-12);
  }
}

TEST(GeneralMatrixEigenvalues, InvalidOrNonFiniteInputGivesCodes) {
  Matrix E;
  EXPECT_EQ(general_matrix_eigenvalues(0, Matrix(1, 1), E).eigenvalues, kInvalidSizes);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN in the matrix gives the same code as a singular matrix does in the inversion.
  EXPECT_EQ(general_matrix_eigenvalues(3, matrix_of({{1, 0, 0}, {0, nan, 0}, {0, 0, 1}}), E).eigenvalues, kSingular);
}

TEST(KroneckerProduct, BlocksAreScaledCopies) {
  const Matrix A = matrix_of({{1, 2}});
  const Matrix B = matrix_of({{1, -1}, {0, 3}});
  Matrix C(2, 4, 9.0);
  kronecker_product(1, 2, 2, 2, A, B, C);
  // Columns 1-2 are 1 * B and columns 3-4 are 2 * B; the last element is A(1, 2) * B(2, 2) = 2 * 3
  // = 6.
  EXPECT_EQ(C, matrix_of({{1, -1, 2, -2}, {0, 3, 0, 6}}));
  Matrix D(3, 3, 9.0);  // larger than needed: cleared everywhere
  kronecker_product(1, 1, 2, 2, matrix_of({{2}}), B, D);
  EXPECT_EQ(D, matrix_of({{2, -2, 0}, {0, 6, 0}, {0, 0, 0}}));
}

TEST(MatrixCopies, VecAndItsInverse) {
  const Matrix S = matrix_of({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  Vector v(5, 9.0);
  copy_matrix_contiguous(S, 2, 2, v);  // leading 2 x 2 part, column by column
  EXPECT_EQ(v(1), 1);
  // The second element is S(2, 1) and the third S(1, 2): the copy steps by the 2 rows asked for,
  // not by the 3 rows of S. The unused fifth element is cleared.
  EXPECT_EQ(v(2), 4);
  EXPECT_EQ(v(3), 2);
  EXPECT_EQ(v(4), 5);
  EXPECT_EQ(v(5), 0);
  Matrix back(2, 3, 9.0);
  // The vector is read back with the same 2 x 2 shape; column 3 of the larger target becomes zero.
  copy_matrix_into_zeroed(v, 2, 2, back);
  EXPECT_EQ(back, matrix_of({{1, 2, 0}, {4, 5, 0}}));
  Matrix copy(3, 3, 9.0);
  copy_matrix_into_zeroed(S, 2, 3, copy);
  EXPECT_EQ(copy, matrix_of({{1, 2, 3}, {4, 5, 6}, {0, 0, 0}}));
}

TEST(SymmetricPacking, RowByRowLowerTriangleRoundTrips) {
  // Each lower triangle value equals its packed position i(i - 1)/2 + j, for example S(3, 2) = 3 +
  // 2 = 5, so the loop can compare v(c) with c.
  const Matrix S = matrix_of({{1, 2, 4}, {2, 3, 5}, {4, 5, 6}});
  Vector v(7, 9.0);
  pack_symmetric_to_vech(S, 3, v);
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(v(c), c);
  EXPECT_EQ(v(7), 0.0);
  Matrix back(4, 4, 9.0);
  unpack_vech_to_symmetric(v, 3, back);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(back(i, j), i <= 3 && j <= 3 ? S(i, j) : 0.0);
}

TEST(SymmetricPacking, NonSymmetricInputGivesUpperTriangleByColumns) {
  const Matrix S = matrix_of({{1, 2}, {-7, 3}});
  Vector v(3);
  pack_symmetric_to_vech(S, 2, v);
  // Position 2 gets S(1, 2) = 2 and not S(2, 1) = -7, so the values are taken from the upper
  // triangle.
  EXPECT_EQ(v(2), 2.0);
}

TEST(LinearIndexToBlockPosition, Examples) {
  struct Case {
    int n, k, position, block;
  };
  // The block is (k - 1) / n + 1 and the position (k - 1) % n + 1. For n = 3 and k = 6 that is 5 /
  // 3 + 1 = 2 and 5 % 3 + 1 = 3: a multiple of n closes its block instead of opening the next.
  for (const Case& c : std::vector<Case>{{3, 7, 1, 3}, {3, 6, 3, 2}, {3, 3, 3, 1}, {3, 1, 1, 1}, {1, 5, 1, 5}}) {
    SCOPED_TRACE(c.k);
    const BlockPosition b = linear_index_to_block_position(c.n, c.k);
    EXPECT_EQ(b.position, c.position);
    EXPECT_EQ(b.block, c.block);
  }
}

TEST(SortIndicesDescending, TiesKeepInputOrderAndInputIsUnchanged) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<double> x;
    std::vector<int> idx;
  };
  // idx lists 1-based input positions, largest value first. In the first case the two fives keep
  // their order 2, 3, followed by the 3 at position 1 and the 1 at position 4.
  const std::vector<Case> cases = {
      {"ties", {3, 5, 5, 1}, {2, 3, 1, 4}},
      {"single", {4}, {1}},
      {"empty", {}, {}},
      {"all equal", {2, 2, 2}, {1, 2, 3}},
      {"ascending", {1, 2, 3, 4}, {4, 3, 2, 1}},
      {"NaN is passed by later values", {nan, 1, 2}, {3, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.x.size());
    Vector x(n);
    for (int i = 1; i <= n; ++i) x(i) = c.x[i - 1];
    IntVector idx;
    sort_indices_descending(n, x, idx);
    ASSERT_EQ(idx.size(), n);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(idx(i), c.idx[i - 1]);
    for (int i = 1; i <= n; ++i) {
      // NaN compares unequal to itself, so an equality check would fail even on an unchanged
      // entry.
      if (!std::isnan(c.x[i - 1])) {
        EXPECT_EQ(x(i), c.x[i - 1]);
      }
    }
  }
}
