#pragma once
// Lagged factor correlations computed from the manifest lagged correlations
// and the start loadings alone, without a process model, and the
// autoregressive part of the start derived from them.
#include <iostream>

#include "util/matrix.h"

inline constexpr int kModelFreeOk = 0;
inline constexpr int kModelFreeSingularLoadings = 1;  // Lambda'Lambda has an eigenvalue below 1e-10

// Where model_free_phi puts its results; the variant is chosen by nar and
// nma: A_com (nar, m, m) when nar > 0, phi_value (lags 0..nma, m x m) when
// nma > 0, psival (m x m) only when nma = 0. Absent ones are null.
struct ModelFreeOutputs {
  Matrix3* A_com = nullptr;
  LaggedArray* phi_value = nullptr;
  Matrix* psival = nullptr;
};

// Phi(k) = W R(k) W' for k = 1..K (K = nar + nma), Phi(0) = Phi0, with
// W = (Lambda'Lambda)^-1 Lambda' and R (lags 0..nlags-1, p x p, nlags > K).
// An indefinite block-Toeplitz matrix of Phi(0..K) is repaired: for
// correlation data Phi(0) is taken as W R(0) W' and every lag standardised
// by its diagonal (a report line says so); for polychoric data the lag-0
// diagonal is shifted and all lags rescaled (a two-line note gives the
// smallest eigenvalue before and after).
// AR only: A_com = the Yule-Walker weights of order nar (Whittle recursion)
// and psival = Phi0 - sum_i A_i Phi(i)'. ARMA: A_com from the extended
// Yule-Walker equations (shrunk by 0.99/rho when the companion modulus rho
// exceeds 1; zero when the system is singular) and phi_value = the lag
// 0..nma autocovariances of f_t - sum_i A_i f_{t-i}, lag-0 diagonal raised
// when they are indefinite. MA only: phi_value = Phi(0..nma), repaired like
// polychoric data, silently.
// Returns kModelFreeOk, or kModelFreeSingularLoadings with no output written.
// Lambda, Phi0 and R are not changed.
[[nodiscard]] int model_free_phi(int m, int p, int nlags, int nar, int nma, bool polychoric, const Matrix& Lambda,
                                 const Matrix& Phi0, const LaggedArray& R, const ModelFreeOutputs& out,
                                 std::ostream& report, std::ostream& console = std::cout);
