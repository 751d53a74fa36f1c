#pragma once
// The correlated-shock representation of an ARMA factor process: the
// moving-average part u(t) = z(t) + B_1 z(t-1) + ... + B_q z(t-q) of the
// process, driven by shocks z of covariance Psi, described by its lagged
// correlations and its standard deviations.
#include "util/matrix.h"

// B (q, m, m), lag first (B_1 at index 1); Psi (m x m). With B_0 = I,
// psi_var(k) = sum_{j=k..q} B_j Psi B_{j-k}' (each product formed left to
// right), the covariance of u(t) with u(t-k); psi_sd(i) := sqrt(psi_var(0)(i, i))
// and psi_star (resized to lags 0..q, m x m) := psi_var(k)(i, j) multiplied by
// 1/psi_sd(i) and then by 1/psi_sd(j). Row i, column j of lag k relates u_i(t)
// to u_j(t-k). A component whose variance is not positive gets psi_sd 0 and a
// zero row and column at every lag, never a division by zero. Returns the
// number of such components.
[[nodiscard]] int ma_shock_correlations(int q, int m, const Matrix3& B, const Matrix& Psi, LaggedArray& psi_star,
                                        Vector& psi_sd);
