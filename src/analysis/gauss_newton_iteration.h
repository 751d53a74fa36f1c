#pragma once
// The constrained Gauss-Newton iteration of one fit. Each iteration takes one
// step from STPCON on the augmented system summed over the individuals and
// searches its length by halving, accepting a trial point when a penalised
// merit lowers; it tracks the best point by its penalised fit and stops on
// convergence, on lack of improvement (NSTOPGN) or at MAXIT. One instance
// per model, a member of its analysis: every fit of the model, the bootstrap
// refits included, runs through it, and its arrays keep their storage from
// fit to fit at unchanged sizes.
//
// Index convention of the vectors handed to STPCON: 1..npar the free
// parameters in the order of para, npar+1..npar+nc the multipliers of the
// nc = NF + rm(rm + 1)/2 identification constraints (rm = max(NAR, NMA) NF);
// D has one more position, naug = npar + 1 + nc, which is never read.
#include <array>
#include <iosfwd>
#include <vector>

#include "estimation/estimation_engine.h"
#include "estimation/stpcon.h"
#include "model/ldl_covariance.h"
#include "run/model_fit_state.h"
#include "run/model_specification.h"
#include "run/run_options.h"
#include "util/matrix.h"

// What one fit lends the iteration for one call.
struct GaussNewtonData {
  const std::vector<LaggedArray>& Tsigma;  // (NSUB): every individual's observed lags 0..NLCF, NLCF >= L
  const Vector& weight;                    // (L + 1): the weight of every lag, LagWeight(1..L+1)
  const LdlNoteChannel& notes;             // the engine's "Zero eigenvalue(s)" notes
};

class GaussNewtonIteration {
 public:
  // Works on the model's engine, its specification (MAXIT, PRINT, TYPE,
  // LOADFREE, MERRORBL, SPEAR and the patterns that carry their own bounds;
  // only read), its fit state (para, whole_derivative, phival) and the run's
  // ISTEPGN and NSTOPGN, which serve both models.
  GaussNewtonIteration(EstimationEngine& engine, const ModelSpecification& spec, ModelFitState& fit,
                       const IterationControl& control);

  // The constraint part of the first evaluation, at the point the value
  // arrays and para hold: the implied matrices (phival, theta1 and psival
  // only) and their Jacobian, then constraints := one individual's constraint
  // derivatives and values ((npar + 1) x nc) and Tconstraints := 0. At
  // PRINT = 20 the report gets a free-format line "constraints" and the
  // values of row npar + 1, five per line in E15.5.
  void evaluate_start_constraints(const LdlNoteChannel& notes, std::ostream& report);

  // The iteration from the start that evaluate_start_constraints and the
  // caller's evaluation leave: rep_sigma (lags 0..L, L = rep_sigma.max_lag(),
  // MV x MV) the implied matrices and fit_value the SSR of the starting point
  // (para as packed, before its clamping to the bounds). The bounds are
  // +-80 for every parameter and multiplier, [0, NF] for D of Psi, [0, r NF]
  // for D of Theta, [MERRORBL, 1] for the error variances and, with
  // SPEAR = YES, [0, 1] for the specific variances and [0.001, 1] for their
  // AR coefficients.
  // Writes to report the boxed heading "Iteration information" (TYPE = 1:
  // and that of the first-stage loadings), the column heads, row 0, one row
  // per trial (2I6, 4F12.6, 2I5: t, step code, SSR, P.SSR, M Rcos, M Constr,
  // nrep, nacb), then the completion text, or the best row again with the
  // warning of an unconverged ending; at PRINT = 20 the dump of D, the
  // counters and INB.
  // Leaves final_parameters() the final vector: the last trial after
  // convergence, else the best point by its penalised fit (the last forced
  // step when no step was accepted); rep_sigma those of the last evaluated
  // point, or of the best point after an unconverged ending; fit_value the
  // SSR of the last accepted or forced step, which is not that of the final
  // point; para and the value arrays the last evaluated trial point, so the
  // caller unpacks the final vector before it reads them. Tsigma, weight and
  // the specification's options and patterns are left unchanged.
  // STPCON's input errors stop the run there (FatalStop); an unconverged
  // ending is no failure: it is reported and its final vector handed on.
  // MAXIT and ISTEPGN must be at least 1 (refused when the specification is
  // settled).
  void iterate(const GaussNewtonData& data, std::ostream& report, LaggedArray& rep_sigma, double& fit_value);

  // What the iteration leaves for the final estimates and the status flags.
  bool converged() const { return converged_mark; }
  int iterations_run() const { return iteration_count; }
  const Vector& final_parameters() const { return para_new; }
  const IntVector& status_codes() const { return INB; }  // INB of the final point (kStpcon...)
  const Vector& lower_bounds() const { return Plo; }
  const Vector& upper_bounds() const { return Pup; }
  const StpconCounters& stpcon_counters() const { return counters; }  // of the last STPCON call
  // NFLAG 8 and 9: nrep and nacb of the last STPCON call after convergence,
  // of the best point (or the last forced step) otherwise.
  int final_nrep() const { return converged_mark ? counters.nrep : best_nrep; }
  int final_nacb() const { return converged_mark ? counters.nacb : best_nacb; }
  // Half the penalised SSR (P.SSR / 2) of the final point: after an
  // unconverged ending that of the best point, by which such endings compare.
  double final_half_penalised_ssr() const { return inf_iteration[1]; }
  double final_ssr() const { return inf_iteration[0]; }  // SSR of the final point

  // A converged ending whose final point is a saddle point of the fit
  // function becomes an unconverged one at that point: NFLAG 8 and 9 keep
  // its counters, and its P.SSR is the one an unconverged ending compares.
  void withdraw_convergence();

 private:
  void prepare(const GaussNewtonData& data, const LaggedArray& rep_sigma, double fit_value, std::ostream& report);
  void set_parameter_bounds();
  void evaluate_trial_point(const GaussNewtonData& data, LaggedArray& rep_sigma);
  void sum_cross_products(const GaussNewtonData& data, const LaggedArray& rep_sigma);
  void take_trial_point(double& fit_value);
  void record_best_point(int t, const LaggedArray& rep_sigma);
  void end_converged(std::ostream& report) const;
  void end_unconverged(int t, std::ostream& report, LaggedArray& rep_sigma);
  void print_iteration_dump(std::ostream& report) const;

  EstimationEngine& engine;
  const ModelSpecification& spec;
  ModelFitState& fit;
  const IterationControl& control;

  // Sizes of the fit.
  int r = 0;                     // max(NAR, NMA)
  int nc = 0;                    // identification constraints
  int L = 0;                     // the largest lag of the fit

  LaggedArray Sigma;             // one individual's lags 0..L
  Matrix constraints;            // (npar + 1, nc): one individual's constraint derivatives and values
  Matrix Tconstraints;           // the same summed over the individuals
  Vector aug_hessian;            // packed augmented matrix of one individual
  Vector Taug_hessian;           // summed over the individuals
  Vector D;                      // (naug): step, then multipliers
  Vector Plo, Pup;               // (npar + nc): bounds of parameters and multipliers
  Vector V;                      // (npar + nc): STPCON's work vector
  IntVector INA, INB;            // (npar + nc): STPCON's status arrays
  Vector para_old, para_new;     // (npar): current and trial (after the iteration: final) vectors
  Vector lagrange;               // (nc): multipliers of the current step
  Vector conval_old, conval_new; // (nc): absolute summed constraint values
  std::array<double, 4> inf_iteration{};  // SSR, half P.SSR, largest cosine, largest constraint
  StpconCounters counters;
  // The best point by its penalised fit.
  LaggedArray best_repsigma;
  IntVector best_inb;
  std::array<double, 4> best_iteration{};
  Vector best_para, best_d;
  int best_t = 0, best_step_code = 0, best_nrep = 0, best_nacb = 0;
  bool best_recorded = false;
  int step_code = 0;
  double step_length = 2.0;
  int criteria_held_at = -1;     // iteration at which the convergence criteria last held
  bool converged_mark = false;
  int iteration_count = 0;
};
