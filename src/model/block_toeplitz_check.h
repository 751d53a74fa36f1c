#pragma once
// Positive definiteness of a set of lagged matrices taken together: the
// symmetric block-Toeplitz matrix of lags -L..L, and its repair.
#include "util/matrix.h"

// Modes of block_toeplitz_eigen.
inline constexpr int kToeplitzCheckOnly = 0;
inline constexpr int kToeplitzShiftAndRescale = 1;
inline constexpr int kToeplitzShiftOnly = 2;
// Status of block_toeplitz_eigen.
inline constexpr int kToeplitzPositiveDefinite = 0;  // smallest eigenvalue > 1e-10
inline constexpr int kToeplitzSingular = 1;          // -1e-10 < smallest < 1e-10
inline constexpr int kToeplitzIndefinite = 2;        // smallest < -1e-10

// X (lags 0..L, n x n), X(0) symmetric. Block (r, c) of the supermatrix of
// order (L + 1) n is X(c - r), with X(-k) = X(k)'. lambda_min := its smallest
// eigenvalue, before any repair. Only when the status is kToeplitzIndefinite
// and the mode is not kToeplitzCheckOnly, 2 |lambda_min| is added to the
// diagonal of X(0); kToeplitzShiftAndRescale then divides every element of
// every lag by the new X(0)(1, 1). An eigenvalue of exactly +-1e-10 matches
// no class; it is taken as kToeplitzSingular. So is a supermatrix whose
// eigenvalues cannot be found (entries not finite): lambda_min is then NaN
// and X is left as it was.
[[nodiscard]] int block_toeplitz_eigen(LaggedArray& X, double& lambda_min, int mode);
