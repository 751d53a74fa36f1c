#pragma once
// The estimation engine of one model: it works on that model's
// ModelSpecification (the value arrays hold the current trial point) and its
// ModelFitState only. One instance per model.
#include <array>
#include <iosfwd>

#include "estimation/engine_work.h"
#include "estimation/raw_series.h"
#include "estimation/stpcon.h"
#include "model/ldl_covariance.h"
#include "run/model_fit_state.h"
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

  // whole_derivative(q)(k, i, j) := d Sigma(k)(i, j) / d para(q), lags 0..L,
  // both triangles of lag 0, from the value arrays, phival, psival and theta1
  // that implied_lagged_matrices left at the same parameters (L >= nar + nma).
  // Elements coded 1000 + q add into q, so an equality group gets the sum of
  // its members' derivatives; fixed elements add nothing.
  void implied_jacobian();

  // constraints (npar + 1, nc), nc = nf + s(s+1)/2, s = r nf: column k holds
  // the derivatives of constraint k (rows 1..npar) and its negated value
  // (row npar + 1). Columns 1..nf: unit variances, value 1 - phival(0, k, k);
  // then the cells (i, j), i <= j, column by column, of the stationarity
  // residual E = Theta - A Theta A' - G Psi G', value -E(i, j). Reads the
  // value arrays and phival of the same parameters.
  void constraint_values_and_jacobian(Matrix& constraints);

  // The state form A (s x s), G (s x nf), Theta, Psi and the products
  // Theta A' and Psi G' of the value arrays, into constraint_work.
  void state_covariance_terms();

  // One individual's augmented information matrix, packed (lower triangle row
  // by row, order N = npar + nc + 1; packed is resized to N(N+1)/2):
  // J'WJ, then the constraint derivatives, then the last row J'We, the
  // constraint values and 0.5 e'We, with residuals e = observed - implied and
  // every cell of every lag weighted by the weight of its lag.
  void gauss_newton_cross_products(const LaggedArray& observed, const LaggedArray& implied,
                                   const Array1<LaggedArray>& jacobian, const Matrix& constraints, Vector& packed,
                                   const Vector& weights);

  // The constrained step on the summed system (see estimation/stpcon.h).
  void STPCON(Vector& H, Vector& D, Vector& x, const Vector& Plo, const Vector& Pup, int n, int nc, Vector& V,
              StpconCounters& counters, IntVector& INA, IntVector& INB, std::ostream& report);

  // record := SSR (2 P(N,N)), P.SSR (P(N,N) + sum |c_k||lambda_k|), the largest
  // residual cosine over the parameters with status 2 (0 when SSR < 1e-6),
  // and the largest |c_k|; from the packed matrix, the status codes of the
  // last step, its multipliers and the constraint array, all summed over
  // individuals.
  void convergence_criteria(const Vector& packed, const IntVector& status, const Vector& multipliers, int N, int nc,
                            const Matrix& constraints, std::array<double, 4>& record) const;

  // Reads the next raw-series block (NT x mv values, occasion after occasion)
  // from input_unit, appends it to srd as one RawSeriesRecord, and returns in
  // Sigma (lags 0..Sigma.max_lag(), mv = Sigma.rows()) its lagged covariances
  // with divisor NT, flags(j) = 1 for a standard deviation below CSD (a
  // series of equal values is centred at its value, so that its covariances
  // and its standard deviation are exactly 0), and, with rescale != 0, the
  // unflagged rows and columns divided by their standard deviations; MeanSD
  // (p x 2, when given) := means, SDs. A block that ends early, holds a
  // token that is not a number or breaks the layout rules of data_layout.h
  // (one occasion per line when the first line holds mv values; no value
  // after its last one on its line) is a read error: a message naming the data set, the individual and the line
  // to the report and the console, then FatalStop.
  void lagged_covariances_from_raw(std::istream& input_unit, RecordFile& srd, std::ostream& report,
                                   std::ostream& console, int NT, double CSD, int rescale,
                                   const RawBlockLabel& label, LaggedArray& Sigma, IntVector& flags,
                                   Matrix* MeanSD = nullptr);

 private:
  void jacobian_loading_part(const LaggedArray& inva);
  void jacobian_ar_part(const LaggedArray& inva);
  void jacobian_ma_part(const LaggedArray& inva);
  void jacobian_shock_cov_part(const LaggedArray& inva);
  void jacobian_state_cov_part(const LaggedArray& inva);
  void jacobian_unique_parts();
  // whole_derivative(q)(k, :, :) += Lambda X Lambda' for an nf x nf X.
  void add_loading_sandwich(int q, int k, const Matrix& X);

  // Phi(k) = sum_{e=1..min(k+1, r)} Pi_{k+1-e} Theta_e1 + W_k Psi, where Pi_j
  // and W_j are the coefficients of A(z)^-1 and A(z)^-1 B(z); also theta1 and
  // psival.
  void build_model_matrices(const LdlNoteChannel& notes, LaggedArray& phi);

  ModelSpecification& spec;
  ModelFitState& fit;

  // Work arrays of the iteration, kept between calls so that repeated calls
  // at the same sizes allocate nothing.
  JacobianWork jacobian_work;
  ConstraintWork constraint_work;
  CrossProductWork cross_product_work;
};
