/*
 * Builds small dense matrices by plain loops and copies blocks into three-index arrays. Products
 * and transposes fill a new matrix and return it, so one matrix may serve as both operands; the
 * other functions write into their first argument. Shapes are checked by assert alone, so a build
 * with NDEBUG does not check them.
 */
#include "util/matrix_algebra.h"

#include <cassert>

Matrix identity_matrix(int n) {
  Matrix I(n, n, 0.0);
  for (int i = 1; i <= n; ++i) I(i, i) = 1.0;
  return I;
}

Matrix transpose(const Matrix& A) {
  Matrix T(A.cols(), A.rows(), 0.0);
  for (int j = 1; j <= A.cols(); ++j) {
    for (int i = 1; i <= A.rows(); ++i) T(j, i) = A(i, j);
  }
  return T;
}

Matrix multiply(const Matrix& A, const Matrix& B) {
  assert(A.cols() == B.rows());
  Matrix C(A.rows(), B.cols(), 0.0);
  for (int j = 1; j <= B.cols(); ++j) {
    for (int i = 1; i <= A.rows(); ++i) {
      double sum = 0.0;
      // Rounding depends on the order of the additions, so reordering this loop can change the
      // last bits of the result.
      for (int t = 1; t <= A.cols(); ++t) sum += A(i, t) * B(t, j);
      C(i, j) = sum;
    }
  }
  return C;
}

// B(j, t) walks along row j of B, which is column j of B', so no transposed copy is made: 2 x 3
// with 4 x 3 gives 2 x 4.
Matrix multiply_transposed(const Matrix& A, const Matrix& B) {
  assert(A.cols() == B.cols());
  Matrix C(A.rows(), B.rows(), 0.0);
  for (int j = 1; j <= B.rows(); ++j) {
    for (int i = 1; i <= A.rows(); ++i) {
      double sum = 0.0;
      for (int t = 1; t <= A.cols(); ++t) sum += A(i, t) * B(j, t);
      C(i, j) = sum;
    }
  }
  return C;
}

// Here the shared dimension is the row count, and both factors are read down their columns, which
// are contiguous in memory.
Matrix transpose_multiply(const Matrix& A, const Matrix& B) {
  assert(A.rows() == B.rows());
  Matrix C(A.cols(), B.cols(), 0.0);
  for (int j = 1; j <= B.cols(); ++j) {
    for (int i = 1; i <= A.cols(); ++i) {
      double sum = 0.0;
      for (int t = 1; t <= A.rows(); ++t) sum += A(t, i) * B(t, j);
      C(i, j) = sum;
    }
  }
  return C;
}

void subtract_in_place(Matrix& A, const Matrix& B) {
  assert(A.rows() == B.rows() && A.cols() == B.cols());
  for (int j = 1; j <= A.cols(); ++j) {
    for (int i = 1; i <= A.rows(); ++i) A(i, j) -= B(i, j);
  }
}

void add_in_place(Matrix& A, const Matrix& B) {
  assert(A.rows() == B.rows() && A.cols() == B.cols());
  for (int j = 1; j <= A.cols(); ++j) {
    for (int i = 1; i <= A.rows(); ++i) A(i, j) += B(i, j);
  }
}

void add_in_place(Vector& a, const Vector& b) {
  assert(a.size() == b.size());
  for (int i = 1; i <= a.size(); ++i) a(i) += b(i);
}

// The lag index varies fastest, so neighbouring elements of one block lie dim1() apart in W and
// cannot be copied as one contiguous run.
void set_lag_block(Matrix3& W, int l, const Matrix& block) {
  assert(block.rows() == W.dim2() && block.cols() == W.dim3());
  for (int j = 1; j <= W.dim3(); ++j) {
    for (int i = 1; i <= W.dim2(); ++i) W(l, i, j) = block(i, j);
  }
}

// Lag k runs from 0 to max_lag(), and the other lags keep their values.
void set_lag_block(LaggedArray& X, int k, const Matrix& block) {
  assert(block.rows() == X.rows() && block.cols() == X.cols());
  for (int j = 1; j <= X.cols(); ++j) {
    for (int i = 1; i <= X.rows(); ++i) X(k, i, j) = block(i, j);
  }
}
