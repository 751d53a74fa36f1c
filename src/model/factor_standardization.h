#pragma once
// Rescaling of the factor process to unit implied factor variances.
#include "model/ldl_covariance.h"
#include "util/matrix.h"

// With s_i the square root of the implied variance (Theta_11 + Psi)(i, i) of
// factor i and S = diag(s), the factors become S^-1 f: A_k := S^-1 A_k S,
// B_k := S^-1 B_k S, Psi := S^-1 Psi S^-1, Theta := (I_r (x) S^-1) Theta
// (I_r (x) S^-1), and Psi and Theta are handed back as LDL' parameters of the
// rescaled matrices (made positive definite, with the repair notes at
// PRINT = 20). m factors, p AR and q MA weights (p + q > 0), r = max(p, q);
// A (p, m, m) and B (q, m, m), lag first, are empty when their order is 0.
// Psi is diag(d_Psi), unclipped, when psi_diagonal != 0; otherwise negative
// d_Psi and d_Theta entries are set to 0 in place before use. A factor whose
// implied variance is not positive has no standard deviation: it is left
// unscaled (s_i = 1), with a note in the report.
void standardize_factor_process(int m, int p, int q, int psi_diagonal, Vector& d_Psi, Vector& l_Psi,
                                Vector& d_Theta, Vector& l_Theta, Matrix3& A, Matrix3& B,
                                const LdlNoteChannel& notes);
