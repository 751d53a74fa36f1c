#pragma once
// The estimation engine of one model: it works on that model's
// ModelSpecification (the value arrays hold the current trial point) and its
// ModelFitState only. One instance per model.
#include "model/ldl_covariance.h"
#include "model/model_fit_state.h"
#include "run/model_specification.h"
#include "util/matrix.h"

class EstimationEngine {
 public:
  EstimationEngine(ModelSpecification& model, ModelFitState& state) : spec(model), fit(state) {}

  // Installs the trial vector x (its first npar values): para := x, and every pattern element
  // whose fix code is 1000 + k takes x(k) in its value array (loadings, AR and
  // MA weights, the LDL' parts of Theta and Psi, rho and xi with SPEAR = YES,
  // eps). Fixed elements, the fix and equ arrays and psival are not touched.
  // The parameters must have been numbered in this fit.
  void unpack_free_parameters(const Vector& x);

  // The lagged covariances implied by the value arrays, lags 0..L (L = nlag):
  // phival := Phi(0..L) of the factors, theta1 := the first block column of
  // Theta, psival := Psi; sigma_out (when given; resized to (L, mv, mv)) :=
  // Sigma(k) = Lambda Phi(k) Lambda' plus eps (and xi with SPEAR = YES) on the
  // lag-0 diagonal and rho^k xi on the lag-k diagonal with SPEAR = YES.
  // Negative dthetaval, and dpsival unless psi_diagonal = 1, are set to 0 in
  // place, with the "Zero eigenvalue(s)" notes at the first model's PRINT = 20.
  void implied_lagged_matrices(const LdlNoteChannel& notes, LaggedArray* sigma_out = nullptr);

 private:
  // Phi(k) = sum_{e=1..min(k+1, r)} Pi_{k+1-e} Theta_e1 + W_k Psi, where Pi_j
  // and W_j are the coefficients of A(z)^-1 and A(z)^-1 B(z); also theta1 and
  // psival.
  void build_model_matrices(const LdlNoteChannel& notes, LaggedArray& phi);

  ModelSpecification& spec;
  ModelFitState& fit;
};
