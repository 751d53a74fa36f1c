#pragma once
// The stationary covariance of the state of the factor process, from its
// ARMA parameters.
//
// With m factors, p AR and q MA weights, r = max(p, q) and n = r m, the state
// s(t+1) = F s(t) + G z(t), f(t) = (first block of s(t)) + z(t), z the shocks
// with covariance Psi; F is the companion matrix of A_1..A_p over r blocks and
// G holds A_i + B_i in block i (each term zero beyond its order). Theta is the
// covariance of s: Theta = F Theta F' + G Psi G'.
#include "model/ldl_covariance.h"
#include "util/matrix.h"

// d_Theta (n), l_Theta (n(n-1)/2), out: the LDL' parameters of the solution
// Theta of the equation above (symmetrised and made positive definite, with
// the repair note at PRINT = 20). Psi is diag(d_Psi) when psi_diagonal != 0,
// else L diag(d_Psi) L' with negative d_Psi taken as 0 (the caller's d_Psi is
// not changed). A (p, m, m) and B (q, m, m), lag first, are empty when their
// order is 0; p + q > 0. Returns 0, or kSingular when I - F (x) F is singular
// (a unit root): Theta is then the repaired zero matrix and a note in the
// report says so.
[[nodiscard]] int process_autocovariances(int m, int p, int q, int psi_diagonal, const Vector& d_Psi,
                                          const Vector& l_Psi, Vector& d_Theta, Vector& l_Theta, const Matrix3& A,
                                          const Matrix3& B, const LdlNoteChannel& notes);

// G (r m x m) of the state form above: B_i + A_i in block i, i = 1..r.
Matrix shock_loading_matrix(int m, int p, int q, const Matrix3& A, const Matrix3& B);
