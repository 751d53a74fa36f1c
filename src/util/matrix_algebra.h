#pragma once
// Plain products of small matrices, each sum in index order, and block access
// to the weight sets (Matrix3, lag first, lags from 1) and the lagged matrices
// (LaggedArray, lags from 0), one lag block at a time.
#include "util/matrix.h"

Matrix identity_matrix(int n);
Matrix transpose(const Matrix& A);
// A B, each sum in index order.
Matrix multiply(const Matrix& A, const Matrix& B);
// A B', each sum in index order.
Matrix multiply_transposed(const Matrix& A, const Matrix& B);
// A' B, each sum in index order.
Matrix transpose_multiply(const Matrix& A, const Matrix& B);
// A := A - B and A := A + B, element by element (same shapes).
void subtract_in_place(Matrix& A, const Matrix& B);
void add_in_place(Matrix& A, const Matrix& B);
void add_in_place(Vector& a, const Vector& b);

// Block l of a weight set W (lag l from 1) or of a lagged array X (lag k
// from 0), as an n1 x n2 matrix; and the reverse copies.
// The integer forms serve the tables of quantity numbers.
template <typename T>
Array2<T> lag_block(const Array3<T>& W, int l) {
  Array2<T> block(W.dim2(), W.dim3(), T{});
  for (int j = 1; j <= W.dim3(); ++j)
    for (int i = 1; i <= W.dim2(); ++i) block(i, j) = W(l, i, j);
  return block;
}
template <typename T>
Array2<T> lag_block(const Array3Lagged<T>& X, int k) {
  Array2<T> block(X.rows(), X.cols(), T{});
  for (int j = 1; j <= X.cols(); ++j)
    for (int i = 1; i <= X.rows(); ++i) block(i, j) = X(k, i, j);
  return block;
}
void set_lag_block(Matrix3& W, int l, const Matrix& block);
void set_lag_block(LaggedArray& X, int k, const Matrix& block);
