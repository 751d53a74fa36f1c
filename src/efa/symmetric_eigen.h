#pragma once
// Eigenvalues and eigenvectors of a real symmetric matrix: Householder
// reduction to tridiagonal form, then the QL algorithm with implicit shifts,
// delivered in ascending order of the eigenvalues. Matrices are n x n,
// column-major, 1-based; n is taken from the arrays' extents. The
// tridiagonal form is the diagonal d and the off-diagonal e, e(1) = 0 and
// e(i) coupling rows i - 1 and i.
#include "util/condition_codes.h"
#include "util/matrix.h"

// Reads the lower triangle and the diagonal of a; returns the tridiagonal form
// in d and e (resized to n) and leaves in a the orthogonal Q with A = Q T Q'.
void householder_tridiagonalize(Matrix& a, Vector& d, Vector& e);

// The same reduction without accumulating Q; a is work space.
void tridiagonalize_values_only(Matrix& a, Vector& d, Vector& e);

// d: on entry the diagonal, on return the eigenvalues in ascending order; e:
// the off-diagonal as delivered above, destroyed; z: on entry Q (or the
// identity for a matrix already tridiagonal), on return the unit eigenvectors
// as columns in the order of d. Each eigenvalue gets at most 30 iterations:
// returns 0, or kNoConvergence (d and z then hold no usable result, as for a
// matrix with NaN entries).
[[nodiscard]] int tridiagonal_ql_eigen(Vector& d, Vector& e, Matrix& z);

// The eigenvalues alone, ascending; same iteration bound and status.
[[nodiscard]] int tridiagonal_ql_values_only(Vector& d, Vector& e);

// sqrt(a² + b²) without overflow or destructive underflow.
double hypot_scaled(double a, double b);

// The matrix x(i) y(j), length(x) x length(y).
Matrix outer_product_real(const Vector& x, const Vector& y);

// x(1..n) in reverse order; the columns 1..n of the n x n matrix a in reverse
// order. Applied to the results of the QL routines they give descending order.
void reverse_vector(Vector& x, int n);
void reverse_columns(Matrix& a, int n);
