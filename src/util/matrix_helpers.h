#pragma once
// Small dense-matrix services: LU inverse, linear solves with several
// right-hand sides, eigenvalues of a general matrix (all on LAPACK), the
// Kronecker product, plain copies, the half-vectorisation of a symmetric
// matrix, the split of a linear index into block and position, an index
// sort, and a test that every element of an array is finite. Matrices are
// column-major with 1-based indices; codes are those of
// util/condition_codes.h.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "util/condition_codes.h"
#include "util/matrix.h"

// Whether every element of the array (any of util/matrix.h) is a finite
// number.
template <typename A>
bool all_finite(const A& a) {
  return std::all_of(a.data(), a.data() + a.size(), [](double x) { return std::isfinite(x); });
}

// Ainv = A^-1 for the square A (order from A.rows()), by LU factorisation with
// partial pivoting. Returns 0 and the inverse in Ainv (resized to n x n), or
// the failing step's code (20000 singular or not finite, 30000 no rows) after
// writing " The problem 1 is " (factorisation) or " The problem 2 is "
// (inversion) with the code in 8 columns to the console; Ainv is then left
// exactly as the caller had it. A may be Ainv itself.
[[nodiscard]] int invert_matrix_lu(const Matrix& A, Matrix& Ainv, std::ostream& console = std::cout);

// Solves A X = B for the n x n leading part of A and the first k columns of B:
// one factorisation, reused for every column. Returns 0 with X (n x k, resized)
// filled, or 20000 (singular or not finite) / 30000 (n or k below 1) with X
// left unchanged: nothing is solved with failed factors. No console output.
[[nodiscard]] int solve_linear_system_multi_rhs(int n, int k, const Matrix& A, Matrix& X, const Matrix& B);

// Whether the symmetric n x n A (its lower triangle read) has a Cholesky
// factor, that is whether it is positive definite to working precision.
bool is_positive_definite(const Matrix& A);

// Codes of general_matrix_eigenvalues: the reduction's is 1 when no reduction
// ran (n <= 2); the eigenvalue step's is 0 all found, 10000 n = 1, 15000 part
// found, 20000 none found (or A not finite), 30000 n < 1.
struct GeneralEigenCodes {
  int reduction = 1;
  int eigenvalues = kConditionOk;
};

// All n eigenvalues of the general n x n leading part of A, as E(:, 1) real
// and E(:, 2) imaginary parts (E resized to n x 2), in the order found: a
// Hessenberg reduction for n > 2, then the eigenvalues of the Hessenberg form.
// A is not changed. Prints nothing.
[[nodiscard]] GeneralEigenCodes general_matrix_eigenvalues(int n, const Matrix& A, Matrix& E);

// C = A ⊗ B for A (p x q) and B (r x s): C((l-1)r + k, (e-1)s + i) = A(l, e) B(k, i).
// C (at least pr x qs) is cleared over its whole shape first.
void kronecker_product(int p, int q, int r, int s, const Matrix& A, const Matrix& B, Matrix& C);

// destination cleared over its whole shape, then its leading n x m part
// filled column by column: from the leading n x m part of a matrix, or from
// the first n m values of a vector (the inverse of vec).
void copy_matrix_into_zeroed(const Matrix& source, int n, int m, Matrix& destination);
void copy_matrix_into_zeroed(const Vector& source, int n, int m, Matrix& destination);

// destination cleared over its whole length, then the leading n x m part of
// source stacked column by column (vec).
void copy_matrix_contiguous(const Matrix& source, int n, int m, Vector& destination);

// S cleared over its whole shape, then S(i, j) = S(j, i) = v(c) for the lower
// triangle row by row (c = 1, 2, ... over i = 1..n, j = 1..i).
void unpack_vech_to_symmetric(const Vector& v, int n, Matrix& S);

// v cleared over its whole length, then v(c) = S(j, i) for i = 1..n, j = 1..i:
// the lower triangle row by row of a symmetric S (the inverse of the unpacking).
void pack_symmetric_to_vech(const Matrix& S, int n, Vector& v);

// Linear index k (from 1) in blocks of n: position 1..n within block 1, 2, ...
// With n the row count of a column-major matrix: (row, column).
struct BlockPosition {
  int position = 0;
  int block = 0;
};
BlockPosition linear_index_to_block_position(int n, int k);

// idx(1..n) (resized) orders x(1..n) from largest to smallest by insertion
// sort; equal values keep their input order and a NaN never stops an element
// moving past it. x is not changed.
void sort_indices_descending(int n, const Vector& x, IntVector& idx);
