#pragma once
// The invertible representation of a factor process whose MA weights are not
// invertible. The autocovariances of an MA polynomial are those of its
// spectral density, and a root zeta of 1 + b_1 z + ... + b_q z^q inside the
// unit circle can be replaced by its reciprocal conjugate when the shock
// variance is divided by |zeta|^2: the density, and with it every lagged
// factor correlation and the fit value, stays as it was. Between factors
// this holds when each factor's MA operator acts on its own shock alone.
#include "util/matrix.h"

// B (q, m, m), lag first, and Psi (m x m). When m = 1, or when every B_l is
// diagonal and no factor whose roots move has a shock correlated with
// another factor's, every root of every factor's polynomial inside the unit
// circle is reflected: returns true with B replaced and shock_scale(j) the
// factor by which the shock variance of factor j is to be multiplied (1 for
// a factor whose roots stay). Since the shocks of a factor that moves are
// uncorrelated with the others, that is the pivot of factor j in the LDL'
// factors of Psi, whose other elements stay. Returns false with B and
// shock_scale unchanged when the MA weights are invertible already, when
// such a factorisation does not apply, and when a root lies on the unit
// circle (it has no reflection).
bool reflect_ma_roots(Matrix3& B, const Matrix& Psi, Vector& shock_scale);

// B_l := c^l B_l with c = 1/2, or 1/(2 rho) when the largest modulus rho of
// the reciprocal MA roots exceeds 1: every reciprocal root is multiplied by
// c, so that the weights end strictly inside the invertible region (largest
// modulus at most 1/2).
void shrink_ma_weights(Matrix3& B);
