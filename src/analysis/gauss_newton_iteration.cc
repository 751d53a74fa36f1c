// The constrained Gauss-Newton iteration of a fit: the first evaluation at
// the starting values, then steps from STPCON searched by halving under a
// penalised merit test, with the best point kept for an unconverged ending.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/lagged_data.h"
#include "analysis/model_analysis.h"
#include "analysis/weighted_ssr.h"
#include "util/fortran_format.h"
#include "util/matrix_algebra.h"
#include "util/matrix_printers.h"
#include "util/report_headings.h"

namespace {

inline constexpr int kPassIndex = 5;               // parameter_bound = 2.5 * 2^5 = 80
inline constexpr double kCosineLimit = 1e-4;       // largest residual cosine
inline constexpr double kConstraintLimit = 1e-6;   // largest summed constraint value
inline constexpr double kNoBestPoint = 1e20;
inline constexpr double kRhoLowerBound = 0.001;

template <typename Codes>
void bound_pattern(const Codes& fix, double lower, double upper, Vector& Plo, Vector& Pup) {
  for (int e = 0; e < fix.size(); ++e) {
    const int code = fix.data()[e];
    if (code == 0) continue;
    Plo(code - kFirstCode) = lower;
    Pup(code - kFirstCode) = upper;
  }
}

double largest_constraint_value(const Matrix& constraints) {
  const int row = constraints.rows();
  double largest = 0.0;
  for (int j = 1; j <= constraints.cols(); ++j) largest = std::max(largest, std::abs(constraints(row, j)));
  return largest;
}

void add_into(Vector& total, const Vector& part) {
  for (int i = 1; i <= total.size(); ++i) total(i) += part(i);
}

void add_into(Matrix& total, const Matrix& part) {
  for (int j = 1; j <= total.cols(); ++j)
    for (int i = 1; i <= total.rows(); ++i) total(i, j) += part(i, j);
}

}  // namespace

LdlNoteChannel ModelAnalysis::note_channel() {
  return LdlNoteChannel{run.model1.printtype, run.console(), run.report_unit()};
}

void ModelAnalysis::compute_weighted_ssr() {
  fit_value = weighted_sum_of_squared_residuals(Tsigma, rep_sigma, weight, spec.printtype, run.report_unit(), Sigma,
                                                resid_sigma);
}

void ModelAnalysis::evaluate_at_starting_values() {
  std::ostream& report = run.report_unit();
  const LdlNoteChannel notes = note_channel();
  const int npar = fit.npar();
  pack_starting_values();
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
  rep_sigma.assign(L, spec.mv, spec.mv, 0.0);
  resid_sigma.assign(L, spec.mv, spec.mv, 0.0);
  engine.implied_lagged_matrices(notes, &rep_sigma);
  if (spec.printtype == kPrintLevelTrace) {
    print_dash_line(report);
    print_boxed_heading(report, "Common factor autocorrelation matrices: Starting values");
    for (int l = 0; l <= L; ++l) {
      write_free(report, {std::string("lag "), l});
      print_matrix_auto_format_rect(lag_block(fit.phival, l), spec.nf, spec.nf, spec.NDECIMAL, spec.fnames,
                                    spec.fnames, report);
      empty_lines(report, 3);
    }
  }
  weight.assign(L + 1, 0.0);
  for (int l = 1; l <= L + 1; ++l) weight(l) = spec.LagWeight(l);
  compute_weighted_ssr();
}

// One full evaluation: implied matrices, Jacobian, constraints, and the
// cross-products of every individual summed.
void ModelAnalysis::evaluate_trial_point(const Vector& x) {
  engine.unpack_free_parameters(x);
  engine.implied_lagged_matrices(note_channel(), &rep_sigma);
  engine.implied_jacobian();
  engine.constraint_values_and_jacobian(constraints);
  Taug_hessian.fill(0.0);
  Tconstraints.fill(0.0);
  for (const LaggedArray& individual : Tsigma) {
    Sigma = leading_lags(individual, L);
    engine.gauss_newton_cross_products(Sigma, rep_sigma, fit.whole_derivative, constraints, aug_hessian, weight);
    add_into(Taug_hessian, aug_hessian);
    add_into(Tconstraints, constraints);
  }
}

void ModelAnalysis::set_parameter_bounds() {
  const double parameter_bound = 2.5 * std::pow(2.0, kPassIndex);
  const int n = fit.npar() + nc;
  Plo.assign(n, -parameter_bound);
  Pup.assign(n, parameter_bound);
  bound_pattern(spec.dpsifix, 0.0, static_cast<double>(spec.nf), Plo, Pup);
  bound_pattern(spec.dthetafix, 0.0, static_cast<double>(r * spec.nf), Plo, Pup);
  bound_pattern(spec.epsfix, spec.MERRORBL, 1.0, Plo, Pup);
  if (spec.spear == kSpearYes) {
    bound_pattern(spec.xifix, 0.0, 1.0, Plo, Pup);
    bound_pattern(spec.rhofix, kRhoLowerBound, 1.0, Plo, Pup);
  }
}

void ModelAnalysis::print_iteration_row(int t, int code, const std::array<double, 4>& info,
                                        const StpconCounters& at) {
  write_formatted(run.report_unit(), "(2I6,4F12.6,2I5)",
                  {t, code, info[0], 2.0 * info[1], info[2], info[3], at.nrep, at.nacb});
}

void ModelAnalysis::record_best_point(int t) {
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

// The summed system at the starting values, the bounds, the table head and
// row 0, and an empty best record.
void ModelAnalysis::prepare_iteration() {
  std::ostream& report = run.report_unit();
  const int npar = fit.npar();
  const int naug = npar + 1 + nc;
  aug_hessian.assign(packed_size(naug), 0.0);
  Taug_hessian.assign(packed_size(naug), 0.0);
  for (const LaggedArray& individual : Tsigma) {
    Sigma = leading_lags(individual, L);
    engine.gauss_newton_cross_products(Sigma, rep_sigma, fit.whole_derivative, constraints, aug_hessian, weight);
    add_into(Taug_hessian, aug_hessian);
    add_into(Tconstraints, constraints);
  }
  D.assign(naug, 0.0);
  para_old = fit.para;
  para_new = para_old;
  set_parameter_bounds();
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
  write_formatted(report, "(2I6,F12.6,2A12,F12.6)",
                  {0, 0, fit_value, std::string(""), std::string(""), largest_constraint_value(constraints)});

  converged = false;
  step_length = 2.0;
  step_code = 0;
  criteria_held_at = -1;
  best_repsigma.assign(L, spec.mv, spec.mv, 0.0);
  best_inb.assign(npar + nc, 0);
  best_iteration = {0.0, kNoBestPoint, 0.0, 0.0};
  best_para.assign(npar, 0.0);
  best_d.assign(naug, 0.0);
  best_recorded = false;
  best_t = 0;
}

void ModelAnalysis::iterate_gauss_newton() {
  std::ostream& report = run.report_unit();
  const int npar = fit.npar();
  const int naug = npar + 1 + nc;
  const int ISTEPGN = run.iteration.ISTEPGN;
  const int NSTOPGN = run.iteration.NSTOPGN;
  assert(spec.MAXIT >= 1 && ISTEPGN >= 1);  // refused when the specification is settled
  prepare_iteration();

  const double smallest_step = std::pow(2.0, -(ISTEPGN - 1));
  bool no_improvement = false;
  int t = 1;
  for (; t <= spec.MAXIT && !converged && !no_improvement; ++t) {
    engine.STPCON(Taug_hessian, D, para_new, Plo, Pup, naug, nc, V, counters, INA, INB, report);
    for (int j = 1; j <= nc; ++j) lagrange(j) = D(npar + j);
    for (int u = 1; u <= ISTEPGN; ++u) {
      step_length = std::max(0.5 * step_length, smallest_step);
      step_code = static_cast<int>(0.2 - std::log2(step_length));
      for (int i = 1; i <= npar; ++i) {
        para_new(i) = para_old(i) + step_length * D(i);
        if (para_new(i) < Plo(i)) para_new(i) = Plo(i);
        if (para_new(i) > Pup(i)) para_new(i) = Pup(i);
      }
      evaluate_trial_point(para_new);
      for (int j = 1; j <= nc; ++j) conval_new(j) = std::abs(Tconstraints(npar + 1, j));
      engine.convergence_criteria(Taug_hessian, INB, lagrange, naug, nc, Tconstraints, inf_iteration);
      print_iteration_row(t, step_code, inf_iteration, counters);

      if (inf_iteration[2] < kCosineLimit && inf_iteration[3] < kConstraintLimit) {
        if (criteria_held_at == t - 1) {
          converged = true;
          break;
        }
        criteria_held_at = t;
      }

      double merit_new = 0.5 * inf_iteration[0];
      double merit_old = 0.5 * fit_value;
      for (int j = 1; j <= nc; ++j) {
        merit_new += std::abs(lagrange(j)) * conval_new(j);
        merit_old += std::abs(lagrange(j)) * conval_old(j);
      }
      if (merit_new < merit_old) {
        fit_value = inf_iteration[0];
        para_old = para_new;
        conval_old = conval_new;
        if (inf_iteration[1] < best_iteration[1]) record_best_point(t);
        else if (t - best_t > NSTOPGN) no_improvement = true;
        D.fill(0.0);
        if (u == 1) step_length = std::min(2.0 * step_length, 1.0);
        step_length = 2.0 * step_length;
        break;
      }
      if (step_code == ISTEPGN - 1) {
        // The smallest step is taken even when it does not lower the merit.
        step_length = 2.0 * step_length;
        fit_value = inf_iteration[0];
        para_old = para_new;
        conval_old = conval_new;
        D.fill(0.0);
        break;
      }
    }
    iteration_count = t;
  }

  NFLAG[kNflagNrep] = counters.nrep;
  NFLAG[kNflagNacb] = counters.nacb;
  if (converged) end_converged();
  else end_unconverged(iteration_count);
  if (spec.printtype == kPrintLevelTrace) print_iteration_dump();
}

void ModelAnalysis::end_converged() {
  std::ostream& report = run.report_unit();
  report << "A step of x stands for 2 to the power of minus x\n";
  report << "\nIteration procedure complete.\n\n";
  report << "Convergence limit for residual cosines = 0.000100 on 2 consecutive iterations.\n\n";
  report << "\nConvergence Limit for constraint violations = 1.0000E-06\n";
  write_formatted(report, "('Value of the maximum constraint violation = ',E12.4)", {inf_iteration[3]});
}

// The best point by its penalised fit becomes the final point. Without one
// (every step forced) the last evaluated point stands, which is the last
// forced step.
void ModelAnalysis::end_unconverged(int t) {
  std::ostream& report = run.report_unit();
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
  write_formatted(report, "(2I6,4F12.6,2I5)",
                  {best_t, best_step_code, inf_iteration[0], 2.0 * inf_iteration[1], inf_iteration[2],
                   inf_iteration[3], best_nrep, best_nacb});
  report << "\nA step of x stands for 2 to the power of minus x\n";
  report << "WARNING: Premature termination of iteration\n";
  if (t < spec.MAXIT)
    write_formatted(report, "('No improvement in P. SSR over ',I4,' iterations.')", {run.iteration.NSTOPGN});
  else
    write_formatted(report, "('Maximum number of ',I4,' iterations attained.')", {spec.MAXIT});
  NFLAG[kNflagUnconverged] = 1;
  NFLAG[kNflagNrep] = best_nrep;
  NFLAG[kNflagNacb] = best_nacb;
}

void ModelAnalysis::print_iteration_dump() {
  std::ostream& report = run.report_unit();
  write_free(report, {std::string("the d matrix")});
  std::vector<FormatItem> d;
  for (int i = 1; i <= D.size(); ++i) d.emplace_back(D(i));
  write_formatted(report, "(5F15.10)", d);
  write_free(report, {std::string("nrep: "), counters.nrep, std::string("     nrec:"), counters.nrec,
                      std::string("    naic:"), counters.naic, std::string("      nacb:"), counters.nacb,
                      std::string("     ninc:"), counters.ninc});
  write_free(report, {std::string("inb")});
  std::vector<FormatItem> codes;
  for (int i = 1; i <= INB.size(); ++i) codes.emplace_back(INB(i));
  write_formatted(report, "(10I8)", codes);
}
