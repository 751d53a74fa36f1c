#pragma once
// Small routines on packed symmetric and packed lower-triangular matrices
// (the lower triangle row by row, element (i, j), j <= i, at packed_index(i, j)):
// Gauss-Jordan sweeps, the inverse square root, the Cholesky square root TRI
// with its zero-pivot count, and the inverse of a triangular factor.
#include <iostream>

#include "util/matrix.h"

// Sweeps the full n x n matrix a on the element in row k and column l
// (a nonzero pivot): a(k, l) becomes its reciprocal, column l is negated and
// divided by the pivot, row k divided by it, the rest reduced.
void pivot_sweep(Matrix& a, int n, int k, int l);

// Sweeps the packed symmetric a of order n on the diagonal pivot k; the sign
// vector (n entries of +1 or -1) records which pivots are currently swept and
// has entry k reversed. Sweeping the same pivot twice restores a and signs.
void packed_sweep_signed(Vector& a, IntVector& signs, int n, int k);

// r (packed, resized) = S^(-1/2) of the packed symmetric s of order n.
// Returns 0, or 1 when S is not positive definite (an eigenvalue below n ε
// times the largest, or no decomposition), in which case r is not written.
[[nodiscard]] int packed_inverse_sqrt(int n, const Vector& s, Vector& r);

// Cholesky square root of the packed symmetric positive semidefinite a: u
// (packed lower-triangular, resized; may be a itself) with A = U U'. A pivot
// at most 1e-6 |a(i, i)| counts as zero: its column of u is zero, logdet is
// -1e100 from then on. nzero counts the zero pivots, negated when A is not
// semidefinite; ratio is the smallest pivot relative to its diagonal.
// n < 1 writes " * SUBROUTINE TRI . N =" and n to the console and stops the run.
void TRI(const Vector& a, int n, Vector& u, double& logdet, int& nzero, double& ratio,
         std::ostream& console = std::cout);

// tinv (packed, resized; may be t itself) = the inverse of the packed lower
// triangular t; a zero diagonal element gives a row of zeros.
void packed_lower_inverse(const Vector& t, int n, Vector& tinv);

// x := T x for the packed lower-triangular t; w is a work vector of n reals.
void packed_lower_times_vector(const Vector& t, int n, Vector& x, Vector& w);
