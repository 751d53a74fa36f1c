#pragma once
// Moving-average weights and the shock covariance of a start, fitted to the
// autocovariances of the moving-average part by a damped alternating
// iteration on the sum of absolute residuals of the moment equations
//   Gamma_u(k) = sum_{j=k..q} B~_j Psi B~_{j-k}',  k = 0..q,  B~_0 = I, B~_j = B_j.
#include <iosfwd>

#include "run/run_options.h"
#include "util/matrix.h"

inline constexpr int kMaFitConverged = 666;
inline constexpr int kMaStartDoubtful = -100;  // IterationControl::ma_start_status after a fit that missed
inline constexpr int kMaFitIterationLimit = 500;

// phi_value (lags 0..q, m x m): Gamma_u(0..q), not changed. B (q, m, m) and
// psival (m x m), out (resized). Each iteration solves the lag-0 equation for
// Psi (made positive definite), then the lag-k equations for B_k, k = q..1,
// and moves from the last accepted point towards the new one by step halving
// on the objective (ISTEPGS halvings; a step below RMINGS is taken anyway).
// It ends when the objective falls below 1e-8 (returns kMaFitConverged), when
// the best objective has not improved for more than NSTOPGS iterations (best
// point restored) or after kMaFitIterationLimit iterations (last point kept).
// A trial point whose objective is not finite is never accepted, and an
// iteration that ends at such a point ends the fit at the best finite point.
// Any ending other than convergence sets control.ma_start_status to
// kMaStartDoubtful, which nothing resets. At printtype = 20 (PRINT of the
// first model) the report gets a header and one trace line per iteration.
// Returns kMaFitConverged, or the last condition code of its helpers.
[[nodiscard]] int fit_arma_weights_ls(int m, int q, const LaggedArray& phi_value, Matrix3& B, Matrix& psival,
                                      IterationControl& control, int printtype, std::ostream& report);

struct MaFitCriterion {
  double lambda_min = 0.0;  // smallest eigenvalue of Psi (NaN when it cannot be found)
  double F = 0.0;           // sum of |residual| over all cells of the q + 1 moment equations
};
MaFitCriterion ma_fit_criterion(int m, int q, const LaggedArray& Gamma_u, const Matrix3& B, const Matrix& Psi);

// C := A K for A (m^2 x m^2) and the commutation matrix K (K vec(X) = vec(X')):
// column i + (j-1)m of C is column j + (i-1)m of A. C is resized.
void commutation_columns(const Matrix& A, int m, Matrix& C);

// Replaces the symmetric S by L diag(D) L' of its modified LDL' factorisation
// (every pivot at least 1e-6) when that differs from S by more than 1e-10 in
// some element: returns 2 then, else 0 with S unchanged.
[[nodiscard]] int check_positive_definite(Matrix& S);
