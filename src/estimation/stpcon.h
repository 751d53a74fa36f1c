#pragma once
// One constrained Gauss-Newton (or Newton) step by stepwise sweeping of a
// packed augmented matrix with an active set. No model knowledge: the fit and
// the smoothing's Newton iteration both call it with matrices of their own.
#include <iosfwd>

#include "util/matrix.h"

struct StpconCounters {
  int nrep = 0;  // parameters left out as redundant (or blocked for conditioning)
  int nrec = 0;  // constraints left out as redundant or inactive equalities
  int naic = 0;  // active inequality constraints
  int nacb = 0;  // parameters held at a bound, fixed ones included
  int ninc = 0;  // rows whose gradient or multiplier contradicts their bound
};

// Codes that STPCON leaves in INB for every row.
inline constexpr int kStpconFree = 2;          // moved freely; an active equality
inline constexpr int kStpconHeld = 1;          // fixed, at a bound; an active inequality
inline constexpr int kStpconRedundant = 0;
inline constexpr int kStpconInconsistent = -1;

// H: packed symmetric matrix of order n (lower triangle row by row): rows
// 1..npar parameters (npar = n - 1 - nc) with the information matrix,
// rows npar+1..n-1 constraints with their derivatives and a zero block,
// row n the gradient terms, the constraint values and the constant.
// x (npar): current parameters, moved onto a bound within 5e-7 of it.
// Plo, Pup (n - 1): bounds of the parameters, then of the multipliers (which
// must satisfy Plo <= 0 <= Pup; equal bounds fix a parameter or disable a
// constraint, a zero bound makes a constraint one-signed).
// Out: D (n): the step in 1..npar, shortened by one common fraction so that
// no moving parameter leaves its interval, the multipliers of the active
// constraints in npar+1..n-1 (entry n undefined); V (n-1): the reference
// diagonals; INA (n-1): basis status of every row; INB (n-1): the code of
// every row (kStpcon...); the counters; H swept in place.
// Input errors (negative counts, a parameter outside its bounds, a negative
// parameter diagonal, multiplier bounds that do not enclose 0) write their
// message and " ERROR IN CALL TO STPCON" to report and throw FatalStop. A
// parameter or equality constraint left out although its pivot is
// acceptable writes " ERROR IN STPCON" with the level 1 or 2 and returns
// the step all the same.
void STPCON(Vector& H, Vector& D, Vector& x, const Vector& Plo, const Vector& Pup, int n, int nc, Vector& V,
            StpconCounters& counters, IntVector& INA, IntVector& INB, std::ostream& report);
