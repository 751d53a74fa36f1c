/*
 * Runs jacobi_eigen on small symmetric matrices and checks the rotation count, the eigenpairs,
 * what is left in the input matrix and the console text. run() hands the matrix over by reference
 * and the routine works in it, so tests that compare with the input afterwards keep a copy. The
 * last test uses NaN entries to reach the sweep limit.
 */
#include "util/jacobi_eigen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "support/matrix_builders.h"

namespace {

// rotations starts at -1, so a count of 0 shows that the routine has set it.
struct Result {
  Vector d;
  Matrix V;
  int rotations = -1;
  std::string console;
};

Result run(Matrix& A, std::istream* enter = nullptr) {
  Result r;
  std::ostringstream console;
  jacobi_eigen(A, A.rows(), r.d, r.V, r.rotations, console, enter);
  r.console = console.str();
  return r;
}

}  // namespace

TEST(JacobiEigen, DiagonalAndOrderOneNeedNoRotation) {
  for (const Matrix& original : {matrix_of({{3, 0, 0}, {0, -1, 0}, {0, 0, 2}}), matrix_of({{5}})}) {
    SCOPED_TRACE(original.rows());
    Matrix A = original;
    const Result r = run(A);
    EXPECT_EQ(r.rotations, 0);
    for (int i = 1; i <= A.rows(); ++i) {
      // Exact comparison holds because without a rotation no arithmetic touches the diagonal.
      EXPECT_EQ(r.d(i), original(i, i));
      for (int j = 1; j <= A.rows(); ++j) EXPECT_EQ(r.V(i, j), i == j ? 1.0 : 0.0);
    }
    EXPECT_EQ(r.console, "");
  }
}

TEST(JacobiEigen, TwoByTwoRotatesOnceAndKeepsDiagonalPositions) {
  // Equal diagonal entries give a 45 degree rotation: the eigenvalues are 2 - 1 = 1 and 2 + 1 = 3,
  // and each eigenvector entry has magnitude 1/sqrt(2).
  Matrix A = matrix_of({{2, 1}, {1, 2}});
  const Result r = run(A);
  EXPECT_EQ(r.rotations, 1);
  EXPECT_NEAR(r.d(1), 1.0, 1e-15);  // grew from A(1, 1): not sorted
  EXPECT_NEAR(r.d(2), 3.0, 1e-15);
  const double h = 1.0 / std::sqrt(2.0);
  EXPECT_NEAR(r.V(1, 1), h, 1e-15);
  EXPECT_NEAR(r.V(2, 1), -h, 1e-15);
  EXPECT_NEAR(r.V(1, 2), h, 1e-15);
  EXPECT_NEAR(r.V(2, 2), h, 1e-15);
  EXPECT_EQ(A(1, 2), 0.0);
  EXPECT_EQ(A(2, 1), 1.0);  // strict lower triangle untouched
}

TEST(JacobiEigen, LargeOffDiagonalWaitsForTheFourthSweep) {
  // sm = 10 and the threshold 0.2 sm² = 20 in sweeps 1-3: only sweep 4 rotates.
  Matrix A = matrix_of({{1, 10}, {10, 1}});
  const Result r = run(A);
  EXPECT_EQ(r.rotations, 1);
  EXPECT_NEAR(r.d(1), -9.0, 1e-14);
  EXPECT_NEAR(r.d(2), 11.0, 1e-14);
}

TEST(JacobiEigen, DecomposesAGeneralSymmetricMatrix) {
  const Matrix original = matrix_of({{4, 1, -2, 2}, {1, 2, 0, 1}, {-2, 0, 3, -2}, {2, 1, -2, -1}});
  Matrix A = original;
  const Result r = run(A);
  const int n = 4;
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= n; ++k) {
      double av = 0.0, vv = 0.0;
      for (int j = 1; j <= n; ++j) {
        av += original(i, j) * r.V(j, k);
        vv += r.V(j, i) * r.V(j, k);
      }
      EXPECT_NEAR(av, r.V(i, k) * r.d(k), 1e-12);   // A V = V diag(d)
      EXPECT_NEAR(vv, i == k ? 1.0 : 0.0, 1e-12);  // V'V = I
    }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      // The diagonal, i == j, is left out: nothing is required of it after the call.
      if (i > j) {
        EXPECT_EQ(A(i, j), original(i, j));
      } else if (i < j) {
        EXPECT_EQ(A(i, j), 0.0);
      }
    }
  // The eigenvalues sum to the trace.
  EXPECT_NEAR(r.d(1) + r.d(2) + r.d(3) + r.d(4), 8.0, 1e-12);
}

TEST(JacobiEigen, NonConvergenceWarnsWaitsForOneLineAndReturns) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A sum over NaN entries does not compare equal to zero, so the sweeps run on to their limit.
  Matrix A = matrix_of({{1, nan}, {nan, 1}});
  // The empty first line plays the Enter key; the second shows whether too much was read.
  std::istringstream enter("\nnext line\n");
  const Result r = run(A, &enter);
  EXPECT_EQ(r.console, " 50 iterations !\n");
  std::string rest;
  std::getline(enter, rest);
  EXPECT_EQ(rest, "next line");  // exactly one line was taken
  std::istringstream empty("");  // end of input counts as Enter
  Matrix B = matrix_of({{1, nan}, {nan, 1}});
  EXPECT_EQ(run(B, &empty).console, " 50 iterations !\n");
}
