#pragma once
// The ordinary least-squares discrepancy of the exploratory factor analysis:
// for unique variances Psi, with γ1 >= ... >= γp the eigenvalues of R - Psi,
// F(Psi) = Σ_{k=m+1..p} γk²/2, half the sum of squares of the p - m smallest.
#include "util/matrix.h"

inline constexpr int kOlsMethod = 7;     // the discrepancy method the system runs
inline constexpr int kValueOnly = 1;     // evaluation modes
inline constexpr int kValueGradientHessian = 3;

// The size of the augmented Hessian-gradient matrix of p variables: packed
// symmetric of order p + 1, the Hessian in positions 1..p(p+1)/2, the
// gradient as row p + 1 and 1.0 in the corner.
inline int augmented_size(int p) { return packed_size(p + 1); }

// F at Psi for the packed correlation matrix R (p variables, m factors).
// Mode 3 also writes the Hessian, gradient and corner into HessG (resized to
// augmented_size(p)) and leaves the eigenvectors, in descending order of
// their eigenvalues, as the columns of U (resized to p x p); mode 1 uses U as
// work space. Two equal eigenvalues in the Hessian weights take the limit of
// the divided difference, the kernel's second derivative.
// Returns 0, or kNoConvergence when R - Psi cannot be decomposed (non-finite
// entries); F, U and HessG then hold nothing usable.
[[nodiscard]] int efa_discrepancy_eval(int p, int m, int method, int mode, const Vector& R, const Vector& Psi,
                                       Matrix& U, Vector& HessG, double& F);

// The kernel of the discrepancy at an eigenvalue: what = 1 its value, 2 its
// first derivative, 3 its second; for least squares γ²/2, γ and 1.
double efa_discrepancy_kernel(double gamma, int method, int what);

// The reported discrepancy details F1 and F2 at the final Psi (m >= 1):
// with θ the eigenvalues of R^(-1/2) Psi R^(-1/2), F1 = ½ Σ (1/θk - 1)² over
// the p - m largest θ and F2 = -½ G'H⁻¹G on the non-singular part of H.
// Both are 0 when R is not positive definite or a θ in the sum is not positive.
void efa_discrepancy_details(int p, int m, const Vector& R, const Vector& Psi, double& F1, double& F2);
