#pragma once
// The shock-factor representation of a fitted model: the factor VARMA
// process written as an infinite moving average of standardised shocks, so
// that every manifest variable is a weighted sum of current and past shocks.
#include <iosfwd>

#include "run/model_specification.h"
#include "util/matrix.h"

// Lags beyond SHOCK for which the weights are computed.
inline constexpr int kExtraShockLags = 20;

// The moving-average weights B*_0 = I, B*_l = B_l (l <= nma) + sum_{j=1..min(l, nar)}
// A_j B*_{l-j}, l = 1..nlags, of the factor process (A (nar, m, m) and B
// (nma, m, m), lag first, empty for order 0), as the loadings on the
// standardised shocks: lam_star (resized to (nlags, p, m), lag first) holds
// loadings B*_l diag(d), d_c = sqrt(psi(c, c)), and psi_star (m x m) the shock
// correlations psi(r, c) / (d_r d_c). A shock whose variance is not positive
// gets d_c = 0 and a zero row and column in psi_star (no division). Returns
// the number of such shocks.
[[nodiscard]] int shock_factor_weights(int nlags, const Matrix& loadings, const Matrix& psi, const Matrix3& A,
                                       const Matrix3& B, LaggedArray& lam_star, Matrix& psi_star);

// The representation of one model with its estimates loadings (mv x nf), psi
// (nf x nf), A and B (the model's orders, lag first); the sizes, names,
// SHOCK, NDECIMAL, SPEAR and the unique parts (epsval, and xival, rhoval
// with SPEAR = YES) come from the model's specification. Writes to the
// report, for lags 0..SHOCK, a line "Lag" k and the loadings on the shocks
// (rows mnames, columns fnames, NDECIMAL decimals), then the boxed heading
// "Shock-factor covariance matrix" and the shock correlations, each followed
// by three empty lines; a shock without positive variance gets a note.
// srep (resized to (nlag, mv, mv), lag first) := the manifest lagged
// covariances the representation implies: for k = 0..nlag the sum over
// j = 0..S+1+k of lam*_{j+k} psi_star lam*_j', S = max(SHOCK, 0), plus eps
// (and xi with SPEAR = YES) on the lag-0 diagonal and rho^k xi on the lag-k
// diagonal with SPEAR = YES. The weights reach every lag the sums read.
void shock_factor_representation(const ModelSpecification& model, const Matrix& loadings, const Matrix& psi,
                                 const Matrix3& A, const Matrix3& B, LaggedArray& srep, std::ostream& report);

// The same from the model's value arrays loadval, psival, Aval and Bval.
void shock_factor_representation(const ModelSpecification& model, LaggedArray& srep, std::ostream& report);
