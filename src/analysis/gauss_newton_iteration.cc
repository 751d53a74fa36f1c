// The constrained Gauss-Newton iteration of a fit (GaussNewtonIteration):
// steps from STPCON searched by halving under a penalised merit test, with
// the best point kept for an unconverged ending.
#include "analysis/gauss_newton_iteration.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/lagged_data.h"
#include "util/fortran_format.h"
#include "util/matrix_algebra.h"
#include "util/report_headings.h"

namespace {

inline constexpr int kPassIndex = 5;               // parameter_bound = 2.5 * 2^5 = 80
inline constexpr double kCosineLimit = 1e-4;       // largest residual cosine
inline constexpr double kConstraintLimit = 1e-6;   // largest summed constraint value
// Starting value of the best penalised fit; a trial must fall below it to be recorded at all.
inline constexpr double kNoBestPoint = 1e20;
// Keeps the free elements of rhofix strictly positive.
inline constexpr double kRhoLowerBound = 0.001;

template <typename Codes>
void bound_pattern(const Codes& fix, double lower, double upper, Vector& Plo, Vector& Pup) {
  // Fixed elements (code 0) have no entry to bound. When one parameter occurs in two patterns, the
  // bounds of the later call replace the earlier ones.
  for (int e = 0; e < fix.size(); ++e) {
    const int code = fix.data()[e];
    if (code == 0) continue;
    Plo(code - kFirstCode) = lower;
    Pup(code - kFirstCode) = upper;
  }
}

// The last row holds the constraint values; the rows above it, one for each parameter, hold their
// derivatives.
double largest_constraint_value(const Matrix& constraints) {
  const int row = constraints.rows();
  double largest = 0.0;
  for (int j = 1; j <= constraints.cols(); ++j) largest = std::max(largest, std::abs(constraints(row, j)));
  return largest;
}

// A trial far from the fit can have an SSR or constraint values of any size:
// they keep their digits, widening the row if they must.
void print_iteration_row(std::ostream& report, int t, int code, const std::array<double, 4>& info, int nrep,
                         int nacb) {
  // Only the printed P.SSR is doubled: a 3.0 in the table is 1.5 in inf_iteration[1] and
  // best_iteration[1], where the comparisons are made.
  write_formatted(report, "(2I6,4F12.6,2I5)", {t, code, info[0], 2.0 * info[1], info[2], info[3], nrep, nacb},
                  Overflow::fit);
}

}  // namespace

GaussNewtonIteration::GaussNewtonIteration(EstimationEngine& model_engine, const ModelSpecification& model,
                                           ModelFitState& state, const IterationControl& iteration_control)
    : engine(model_engine), spec(model), fit(state), control(iteration_control) {}

// Has to run before iterate: it sets r and nc and sizes the two constraint arrays, which prepare
// and the bounds then rely on. The implied matrices and the Jacobian are computed before the
// constraints that follow from them.
void GaussNewtonIteration::evaluate_start_constraints(const LdlNoteChannel& notes, std::ostream& report) {
  r = std::max(spec.nar, spec.nma);
  const int rm = r * spec.nf;
  // One constraint for each factor plus one for each element of a symmetric matrix of order rm: nf
  // = 2, nar = 1 and nma = 2 give rm = 4 and nc = 2 + 10 = 12.
  nc = spec.nf + rm * (rm + 1) / 2;
  const int npar = fit.npar();
  engine.implied_lagged_matrices(notes);
  engine.implied_jacobian();
  constraints.assign(npar + 1, nc, 0.0);
  Tconstraints.assign(npar + 1, nc, 0.0);
  engine.constraint_values_and_jacobian(constraints);
  if (spec.printtype == kPrintLevelTrace) {
    write_free(report, {std::string("constraints")});
    std::vector<FormatItem> values;
    for (int j = 1; j <= nc; ++j) values.emplace_back(constraints(npar + 1, j));
    write_formatted(report, "(5E15.5)", values);
  }
}

// Taug_hessian and Tconstraints := the sums over the individuals of their
// augmented matrices and of constraints, at the point rep_sigma and the
// engine's Jacobian and constraints describe.
void GaussNewtonIteration::sum_cross_products(const GaussNewtonData& data, const LaggedArray& rep_sigma) {
  Taug_hessian.fill(0.0);
  Tconstraints.fill(0.0);
  for (const LaggedArray& individual : data.Tsigma) {
    // Cut to the lags of rep_sigma, so that sample and implied matrices are compared over the same
    // range.
    Sigma = leading_lags(individual, L);
    engine.gauss_newton_cross_products(Sigma, rep_sigma, fit.whole_derivative, constraints, aug_hessian,
                                       data.weight);
    add_in_place(Taug_hessian, aug_hessian);
    add_in_place(Tconstraints, constraints);
  }
}

// One full evaluation of para_new: implied matrices, Jacobian, constraints,
// and the cross-products of every individual summed.
void GaussNewtonIteration::evaluate_trial_point(const GaussNewtonData& data, LaggedArray& rep_sigma) {
  // Must come first: none of the calls below is given para_new, so they see the trial only through
  // what is unpacked here.
  engine.unpack_free_parameters(para_new);
  engine.implied_lagged_matrices(data.notes, &rep_sigma);
  engine.implied_jacobian();
  engine.constraint_values_and_jacobian(constraints);
  sum_cross_products(data, rep_sigma);
}

// Gives every entry the wide default of -80 to 80, then narrows the free variances and the
// specific-factor parameters. Entries past npar belong to the constraints and keep the default.
void GaussNewtonIteration::set_parameter_bounds() {
  const double parameter_bound = 2.5 * std::pow(2.0, kPassIndex);
  const int n = fit.npar() + nc;
  Plo.assign(n, -parameter_bound);
  Pup.assign(n, parameter_bound);
  // With nf = 3 a free element of dpsi may range from 0 to 3; dtheta has the corresponding limit r
  // * nf.
  bound_pattern(spec.dpsifix, 0.0, static_cast<double>(spec.nf), Plo, Pup);
  bound_pattern(spec.dthetafix, 0.0, static_cast<double>(r * spec.nf), Plo, Pup);
  bound_pattern(spec.epsfix, spec.MERRORBL, 1.0, Plo, Pup);
  if (spec.spear == kSpearYes) {
    bound_pattern(spec.xifix, 0.0, 1.0, Plo, Pup);
    bound_pattern(spec.rhofix, kRhoLowerBound, 1.0, Plo, Pup);
  }
}

// The summed system at the starting values, the bounds, the table head and
// row 0, and an empty best record.
void GaussNewtonIteration::prepare(const GaussNewtonData& data, const LaggedArray& rep_sigma, double fit_value,
                                   std::ostream& report) {
  const int npar = fit.npar();
  const int naug = npar + 1 + nc;
  // Set before the cross-products are summed, since sum_cross_products cuts each individual's
  // matrices at L.
  L = rep_sigma.max_lag();
  aug_hessian.assign(packed_size(naug), 0.0);
  Taug_hessian.assign(packed_size(naug), 0.0);
  sum_cross_products(data, rep_sigma);
  D.assign(naug, 0.0);
  para_old = fit.para;
  para_new = para_old;
  set_parameter_bounds();
  // STPCON receives para_new, so starting values outside the bounds are brought onto them before
  // its first call: a unique variance of 1.2 becomes 1.
  for (int i = 1; i <= npar; ++i) {
    if (para_new(i) < Plo(i)) para_new(i) = Plo(i);
    if (para_new(i) > Pup(i)) para_new(i) = Pup(i);
  }
  V.assign(npar + nc, 0.0);
  INA.assign(npar + nc, 0);
  INB.assign(npar + nc, 0);
  conval_old.assign(nc, 0.0);
  conval_new.assign(nc, 0.0);
  lagrange.assign(nc, 0.0);
  inf_iteration = {};
  counters = StpconCounters{};

  print_boxed_heading(report, "Iteration information");
  if (spec.fatype == kExploratory)
    print_boxed_heading(report, spec.load_free == 0 ? "Factor loadings from the first stage are fixed"
                                                    : "Factor loadings from the first stage are free");
  write_formatted(report, "(2A6,4A12,2A5)",
                  {std::string("Iter."), std::string("step"), std::string("SSR"), std::string("P.SSR"),
                   std::string("M Rcos"), std::string("M Constr"), std::string("nrep"), std::string("nacb")});
  // P.SSR and the residual cosine stay blank because the convergence criteria are first computed
  // for a trial point.
  write_formatted(report, "(2I6,F12.6,2A12,F12.6)",
                  {0, 0, fit_value, std::string(""), std::string(""), largest_constraint_value(constraints)},
                  Overflow::fit);

  converged_mark = false;
  // iterate halves the step before using it, so 2.0 makes the first trial a full step of 1.
  step_length = 2.0;
  step_code = 0;
  // Must not be 0: iteration 1 compares the mark with t - 1 = 0 and would then converge on a
  // single success.
  criteria_held_at = -1;
  best_repsigma.assign(L, spec.mv, spec.mv, 0.0);
  best_inb.assign(npar + nc, 0);
  best_iteration = {0.0, kNoBestPoint, 0.0, 0.0};
  best_para.assign(npar, 0.0);
  best_d.assign(naug, 0.0);
  best_recorded = false;
  best_t = 0;
}

// Each pass of the outer loop asks STPCON for a direction D, then tries shrinking steps along it
// until one lowers the merit or the smallest step is reached. The loop ends on convergence, on too
// many iterations without a better penalised fit, or at MAXIT. Needs evaluate_start_constraints to
// have run; on return rep_sigma belongs to the final point.
void GaussNewtonIteration::iterate(const GaussNewtonData& data, std::ostream& report, LaggedArray& rep_sigma,
                                   double& fit_value) {
  const int npar = fit.npar();
  const int naug = npar + 1 + nc;
  const int ISTEPGN = control.ISTEPGN;
  const int NSTOPGN = control.NSTOPGN;
  assert(spec.MAXIT >= 1 && ISTEPGN >= 1);  // refused when the specification is settled
  prepare(data, rep_sigma, fit_value, report);

  // ISTEPGN = 5 allows the steps 1, 1/2, 1/4, 1/8 and 1/16.
  const double smallest_step = std::pow(2.0, -(ISTEPGN - 1));
  bool no_improvement = false;
  int t = 1;
  for (; t <= spec.MAXIT && !converged_mark && !no_improvement; ++t) {
    engine.STPCON(Taug_hessian, D, para_new, Plo, Pup, naug, nc, V, counters, INA, INB, report);
    // The entries of D after the npar parameter steps are the multipliers of the constraints. They
    // are copied because D is cleared as soon as a step is taken, and they stay the same for all
    // trials of this iteration.
    for (int j = 1; j <= nc; ++j) lagrange(j) = D(npar + j);
    for (int u = 1; u <= ISTEPGN; ++u) {
      step_length = std::max(0.5 * step_length, smallest_step);
      // The 0.2 protects the truncation from a logarithm slightly off a whole number: a step of
      // 0.25 gives 0.2 + 2 = 2.2 and code 2.
      step_code = static_cast<int>(0.2 - std::log2(step_length));
      // Each trial starts again from para_old, so a halving shortens the same step instead of
      // adding to the last one. Every component is clamped to its bounds separately.
      for (int i = 1; i <= npar; ++i) {
        para_new(i) = para_old(i) + step_length * D(i);
        if (para_new(i) < Plo(i)) para_new(i) = Plo(i);
        if (para_new(i) > Pup(i)) para_new(i) = Pup(i);
      }
      evaluate_trial_point(data, rep_sigma);
      for (int j = 1; j <= nc; ++j) conval_new(j) = std::abs(Tconstraints(npar + 1, j));
      engine.convergence_criteria(Taug_hessian, INB, lagrange, naug, nc, Tconstraints, inf_iteration);
      print_iteration_row(report, t, step_code, inf_iteration, counters.nrep, counters.nacb);

      // Convergence needs the criteria to hold in two consecutive iterations; two trials of the
      // same iteration do not suffice, since the mark then equals t and not t - 1. The break comes
      // before take_trial_point, so para_new and rep_sigma hold the converged point while
      // fit_value and para_old stay at the last accepted one.
      if (inf_iteration[2] < kCosineLimit && inf_iteration[3] < kConstraintLimit) {
        if (criteria_held_at == t - 1) {
          converged_mark = true;
          break;
        }
        criteria_held_at = t;
      }

      // Both merits use the current multipliers, so old and new point are weighed alike. An SSR of
      // 2.0 with one multiplier of 3 and a violation of 0.1 gives 1.0 + 0.3 = 1.3.
      double merit_new = 0.5 * inf_iteration[0];
      double merit_old = 0.5 * fit_value;
      for (int j = 1; j <= nc; ++j) {
        merit_new += std::abs(lagrange(j)) * conval_new(j);
        merit_old += std::abs(lagrange(j)) * conval_old(j);
      }
      if (merit_new < merit_old) {
        take_trial_point(fit_value);
        // Has to precede the clearing of D, which record_best_point copies. A lower merit need not
        // mean a lower penalised fit, because the multipliers change between iterations. With
        // NSTOPGN = 10 and the best point at t = 4, the first such step at t = 15 or later stops
        // the loop.
        if (inf_iteration[1] < best_iteration[1]) record_best_point(t, rep_sigma);
        else if (t - best_t > NSTOPGN) no_improvement = true;
        D.fill(0.0);
        // Success at the first trial lets the next iteration start with twice the step, up to 1:
        // 0.25 becomes 0.5 here, 1.0 below, and 0.5 after the halving. Success after halvings
        // repeats the accepted step instead.
        if (u == 1) step_length = std::min(2.0 * step_length, 1.0);
        step_length = 2.0 * step_length;
        break;
      }
      // Can come up before u reaches ISTEPGN when the iteration began below a full step. A step
      // forced here is neither recorded as best nor counted towards stopping, even if its
      // penalised fit is low.
      if (step_code == ISTEPGN - 1) {
        // The smallest step is taken even when it does not lower the merit.
        step_length = 2.0 * step_length;
        take_trial_point(fit_value);
        D.fill(0.0);
        break;
      }
    }
    // Kept separately because t has already moved on by one when the loop ends.
    iteration_count = t;
  }

  if (converged_mark) end_converged(report);
  else end_unconverged(iteration_count, report, rep_sigma);
  if (spec.printtype == kPrintLevelTrace) print_iteration_dump(report);
}

// The trial point becomes the current one.
void GaussNewtonIteration::take_trial_point(double& fit_value) {
  // These three move together: they make up merit_old, and para_old is the base of the next
  // trials.
  fit_value = inf_iteration[0];
  para_old = para_new;
  conval_old = conval_new;
}

// Copies everything end_unconverged needs to bring the point back without evaluating the model
// again.
void GaussNewtonIteration::record_best_point(int t, const LaggedArray& rep_sigma) {
  best_recorded = true;
  best_t = t;
  best_step_code = step_code;
  best_nrep = counters.nrep;
  best_nacb = counters.nacb;
  best_repsigma = rep_sigma;
  best_iteration = inf_iteration;
  best_inb = INB;
  best_para = para_new;
  best_d = D;
}

void GaussNewtonIteration::end_converged(std::ostream& report) const {
  // The limits in these texts are written out by hand and have to follow kCosineLimit and
  // kConstraintLimit if those change.
  report << "A step of x stands for 2 to the power of minus x\n";
  report << "\nIteration procedure complete.\n\n";
  report << "Convergence limit for residual cosines = 0.000100 on 2 consecutive iterations.\n\n";
  report << "\nConvergence Limit for constraint violations = 1.0000E-06\n";
  write_formatted(report, "('Value of the maximum constraint violation = ',E12.4)", {inf_iteration[3]});
}

// The best point by its penalised fit becomes the final point. Without one
// (every step forced) the last evaluated point stands, which is the last
// forced step.
void GaussNewtonIteration::end_unconverged(int t, std::ostream& report, LaggedArray& rep_sigma) {
  // Restores the stored results only; the engine still holds the last trial until the parameters
  // are unpacked again.
  if (best_recorded) {
    step_code = best_step_code;
    rep_sigma = best_repsigma;
    inf_iteration = best_iteration;
    INB = best_inb;
    para_new = best_para;
    D = best_d;
  } else {
    best_t = t;
    best_step_code = step_code;
    best_nrep = counters.nrep;
    best_nacb = counters.nacb;
  }
  print_iteration_row(report, best_t, best_step_code, inf_iteration, best_nrep, best_nacb);
  report << "\nA step of x stands for 2 to the power of minus x\n";
  report << "WARNING: Premature termination of iteration\n";
  // A run stopped for lack of improvement exactly at t = MAXIT is reported as having reached the
  // maximum.
  if (t < spec.MAXIT)
    write_formatted(report, "('No improvement in P. SSR over ',I4,' iterations.')", {control.NSTOPGN}, Overflow::fit);
  else
    write_formatted(report, "('Maximum number of ',I4,' iterations attained.')", {spec.MAXIT}, Overflow::fit);
}

// A converged ending leaves best_nrep and best_nacb at the last recorded best point; here they
// take the counts of the latest STPCON call.
void GaussNewtonIteration::withdraw_convergence() {
  converged_mark = false;
  best_nrep = counters.nrep;
  best_nacb = counters.nacb;
}

// D lists the parameter steps first and the constraint multipliers after them. It prints as zeros
// when the iteration ended without a recorded best point, since every step taken clears it.
void GaussNewtonIteration::print_iteration_dump(std::ostream& report) const {
  write_free(report, {std::string("the d matrix")});
  std::vector<FormatItem> d;
  for (int i = 1; i <= D.size(); ++i) d.emplace_back(D(i));
  write_formatted(report, "(5F15.10)", d, Overflow::fit);
  write_free(report, {std::string("nrep: "), counters.nrep, std::string("     nrec:"), counters.nrec,
                      std::string("    naic:"), counters.naic, std::string("      nacb:"), counters.nacb,
                      std::string("     ninc:"), counters.ninc});
  write_free(report, {std::string("inb")});
  std::vector<FormatItem> codes;
  for (int i = 1; i <= INB.size(); ++i) codes.emplace_back(INB(i));
  write_formatted(report, "(10I8)", codes);
}
