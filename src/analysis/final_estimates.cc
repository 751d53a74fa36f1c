// Final estimates of an iterated fit: unpacking, rescaling of variables whose
// implied variance is not 1, the fit value of the reported estimates, the
// fitted-model record, the variance tables and the parameters at bounds;
// and the two record writers of the analysis.
#include <cassert>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/fit_result_record.h"
#include "analysis/fitted_model_record.h"
#include "analysis/lagged_data.h"
#include "analysis/model_analysis.h"
#include "analysis/solution_printout.h"
#include "run/side_files.h"
#include "util/fortran_format.h"
#include "util/matrix_printers.h"
#include "util/report_headings.h"

namespace {

// Largest distance from 1 at which an implied variance still counts as unit: 1.0000005 leaves the
// variable alone, 1.00001 has it rescaled.
inline constexpr double kUnitVarianceTolerance = 1e-6;
inline constexpr double kVanishingPivot = 1e-15;   // D of Psi and of Theta
// Slack for telling the two bounds apart: a held parameter less than this above its lower bound is
// reported as sitting on the lower one.
inline constexpr double kAtLowerBound = 1e-4;

// How many pattern elements share each parameter (index code - 1000).
template <typename Codes>
void count_members(const Codes& fix, std::vector<int>& members) {
  // Walks the storage as a flat array, so vectors and matrices both fit. Counts add up over
  // successive calls, which is how a parameter shared between two different patterns is found.
  // Code 0 marks a fixed element and is skipped.
  for (int e = 0; e < fix.size(); ++e) {
    const int code = fix.data()[e];
    if (code != 0) ++members[static_cast<std::size_t>(code - kFirstCode)];
  }
}

// Strictly below: an element equal to the bound does not count, and an empty vector gives false.
bool any_below(const Vector& x, double bound) {
  for (int i = 1; i <= x.size(); ++i)
    if (x(i) < bound) return true;
  return false;
}

// kpsi is empty for a diagonal Psi; the record then carries zeros.
Vector strict_lower_part(const Vector& k, int n) {
  // The record has a fixed length for this field: an empty k with n = 3 becomes three zeros, and n
  // = 1 gives an empty vector either way.
  return k.size() == n * (n - 1) / 2 ? k : Vector(n * (n - 1) / 2, 0.0);
}

}  // namespace

// Unpacks the final point, lets rescale_variables change the estimates, then unpacks and evaluates
// again, because rep_sigma, the fit value, the flags and the tables must all describe the rescaled
// values. Printing, the fitted-model record and the variance tables follow and read the state left
// by that second pass.
void ModelAnalysis::report_final_estimates() {
  std::ostream& report = run.report_unit();
  Vector estimates = final_iteration().final_parameters();
  engine.unpack_free_parameters(estimates);
  print_dash_line(report);
  print_star_box_title(report, run.context.title);
  spec.nlag = spec.NLCF;
  engine.implied_lagged_matrices(note_channel());
  rescale_variables(estimates);
  // The fit value always belongs to the estimates reported and stored.
  engine.unpack_free_parameters(estimates);
  // Computed into a separate array first, because rep_sigma keeps only lags 0..L of it, the range
  // the records store.
  LaggedArray implied;
  engine.implied_lagged_matrices(note_channel(), &implied);
  rep_sigma = leading_lags(implied, L);
  compute_weighted_ssr();
  // Placed after the second unpacking so that the flags test the reported values and not those
  // before rescaling.
  if (spec.write_fit_record != 0) set_boundary_flags(spec.epsval, spec.dpsival, spec.dthetaval);

  // A single factor leaves nothing to rotate, so the longer title needs more than one.
  print_star_box_title(report, spec.fatype == kExploratory && spec.nf > 1 ? "OLS estimates before rotation"
                                                                          : "OLS estimates");
  empty_lines(report, 3);
  // Also fills BootTheta11 and may raise two NFLAG slots, so it has to run before a fit-result
  // record is written.
  print_final_solution();
  if (spec.outbina == 1 && spec.nar + spec.nma > 0) {
    // In an exploratory fit whose loadings are fixed from the first stage, loadfix_fake keeps the
    // pattern fit already holds instead of taking spec.loadfix.
    if (spec.load_free != 0 || spec.fatype == kConfirmatory) fit.loadfix_fake = spec.loadfix;
    const FittedModelRecord record{.load = spec.loadval,
                                   .psi = spec.psival,
                                   .A = spec.Aval,
                                   .B = spec.Bval,
                                   .phi = fit.phival,
                                   .dpsi = spec.dpsival,
                                   .kpsi = strict_lower_part(spec.kpsival, spec.nf),
                                   .dtheta = spec.dthetaval,
                                   .ktheta = spec.kthetaval,
                                   .eps = spec.epsval,
                                   .loadfix_fake = fit.loadfix_fake,
                                   .rho = spec.rhoval,
                                   .xi = spec.xival};
    ::write_fitted_model_record(record_unit(run, kFittedModelUnit), record, fitted_model_sizes(), run.console());
  }
  report_variance_tables();
  const StpconCounters& counters = final_iteration().stpcon_counters();
  if (counters.nrep != 0 || counters.nacb != 0 || counters.ninc != 0) report_problem_parameters();
}

// Prints the reported solution and passes the outcome of the printout's stationarity and
// identification tests on to NFLAG. Absent AR or MA weights are handed over as null pointers.
void ModelAnalysis::print_final_solution() {
  const SolutionToPrint solution{spec.loadval,
                                 spec.psival,
                                 spec.nar > 0 ? &spec.Aval : nullptr,
                                 spec.nma > 0 ? &spec.Bval : nullptr,
                                 &fit.phival,
                                 &spec.dpsival,
                                 true};
  // Only a confirmatory fit gets the condensed form, and the trace print level overrides even
  // that.
  const int mode = spec.fatype == kConfirmatory && spec.printtype != kPrintLevelTrace ? kPrintCondensed : kPrintFull;
  const SolutionConditions found =
      ::print_solution(run.report_unit(), spec, L, run.iteration.ma_start_status, solution, mode, 0, BootTheta11);
  note_printout_tests(found.not_stationary != 0, found.not_identified != 0);
}

// Divides the loadings of a variable by the square root of its implied
// variance and its unique variances by the variance, in the estimates. A
// parameter shared by several elements is left as estimated, since one
// division cannot serve every member; a non-positive implied variance
// cannot be rescaled.
void ModelAnalysis::rescale_variables(Vector& estimates) {
  std::ostream& report = run.report_unit();
  Vector variances(spec.mv, 0.0);
  // rep_sigma still describes the estimates before rescaling here; the caller replaces it only
  // after this method returns.
  for (int i = 1; i <= spec.mv; ++i) variances(i) = rep_sigma(0, i, i);
  if (spec.printtype == kPrintLevelTrace) {
    empty_lines(report, 2);
    report << "Diagonal elements of R_0\n";
    for (int i = 1; i <= spec.mv; ++i) write_formatted(report, "(I2,5X,E20.10)", {i, variances(i)}, Overflow::fit);
  }
  // Parameters are numbered from 1, so slot 0 stays unused and slot npar must exist.
  std::vector<int> members(static_cast<std::size_t>(fit.npar()) + 1, 0);
  // All patterns go into one count: if the code of parameter 7 stands at loadfix(2, 1) and
  // loadfix(3, 1), members[7] is 2 and neither variable may divide it.
  count_members(spec.loadfix, members);
  count_members(spec.epsfix, members);
  if (spec.spear == kSpearYes) count_members(spec.xifix, members);
  auto shared = [&](int code) { return members[static_cast<std::size_t>(code - kFirstCode)] > 1; };
  // Works on one pattern element at a time, so the note about a shared parameter appears once for
  // each of its elements that the loop below reaches.
  auto divide = [&](int code, double divisor) {
    if (shared(code)) {
      write_formatted(report, "('Note: The shared parameter ',A,' has not been rescaled')",
                      {fit.paraname(code - kFirstCode)});
      return;
    }
    estimates(code - kFirstCode) /= divisor;
  };
  for (int i = 1; i <= spec.mv; ++i) {
    // Written as a negated comparison so that a NaN variance is passed over as well, without a
    // note.
    if (!(std::abs(variances(i) - 1.0) > kUnitVarianceTolerance)) continue;
    // Zero and negative variances end up here, since both are far enough from 1; neither could
    // serve as a divisor with a real root.
    if (!(variances(i) > 0.0)) {
      write_formatted(report, "('Note: The ',I3,'th manifest variable has a non-positive implied variance',"
                              "' and has not been rescaled')",
                      {i}, Overflow::fit);
      continue;
    }
    write_formatted(report, "('Note: The ',I3,'th manifest variable has been rescaled')", {i}, Overflow::fit);
    divide(spec.epsfix(i), variances(i));
    if (spec.spear == kSpearYes && spec.xifix(i) != 0) divide(spec.xifix(i), variances(i));
    // The implied variance is quadratic in the loadings and linear in the unique variances, hence
    // the two divisors. A variance of 4 halves the loadings and quarters the unique variances, so
    // each part shrinks by 4 and the total becomes 1 when all of them are free and unshared.
    const double root = std::sqrt(variances(i));
    for (int j = 1; j <= spec.nf; ++j)
      if (spec.loadfix(i, j) != 0) divide(spec.loadfix(i, j), root);
  }
}

// Raises flags and never clears one, so a flag set earlier stays. A unique variance exactly at
// MERRORBL is not flagged.
void ModelAnalysis::set_boundary_flags(const Vector& eps, const Vector& dpsi, const Vector& dtheta) {
  if (any_below(eps, spec.MERRORBL)) NFLAG[kNflagErrorVariance] = 1;
  if (any_below(dpsi, kVanishingPivot)) NFLAG[kNflagPsiPivot] = 1;
  if (any_below(dtheta, kVanishingPivot)) NFLAG[kNflagThetaPivot] = 1;
}

// Prints each vector as a one-column matrix with the variable names as row labels. The two
// specific-factor tables appear only with SPEAR = YES.
void ModelAnalysis::report_variance_tables() {
  std::ostream& report = run.report_unit();
  print_dash_line(report);
  print_boxed_heading(report, "Measurement error variances");
  print_matrix_auto_format(spec.epsval.data(), spec.mv, spec.mv, 1, spec.NDECIMAL, spec.mnames,
                           NameList(1, "M-ERROR "), report);
  if (spec.spear != kSpearYes) return;
  empty_lines(report, 3);
  print_boxed_heading(report, "Specific factor variances");
  print_matrix_auto_format(spec.xival.data(), spec.mv, spec.mv, 1, spec.NDECIMAL, spec.mnames,
                           NameList(1, "SPECVAR "), report);
  empty_lines(report, 3);
  print_boxed_heading(report, "Specific factor autocorrelations");
  print_matrix_auto_format(spec.rhoval.data(), spec.mv, spec.mv, 1, spec.NDECIMAL, spec.mnames,
                           NameList(1, "LCORSPC "), report);
}

void ModelAnalysis::report_problem_parameters() {
  std::ostream& report = run.report_unit();
  print_dash_line(report);
  print_boxed_heading(report, "Problem parameters");
  write_formatted(report, "(A20,5X,A10,5X,A12)",
                  {std::string("Parameter Name"), std::string("Problem"), std::string("Value")});
  const IntVector& INB = final_iteration().status_codes();
  const Vector& Plo = final_iteration().lower_bounds();
  // INB continues past npar with entries for the constraints; the loop stops at npar because only
  // parameters have names and values to show.
  for (int k = 1; k <= fit.npar(); ++k) {
    std::string problem;
    // The held status does not say which bound applies, so the distance to Plo decides: with a
    // lower bound of 0, an estimate of 0.00005 is "L BOUND" and one of 0.9 is "U BOUND".
    switch (INB(k)) {
      case kStpconInconsistent: problem = "W. BOUND"; break;
      case kStpconRedundant: problem = "REDUNDANT"; break;
      // A parameter held at its lower bound stays "L BOUND" when the
      // rescaling has moved it below that bound.
      case kStpconHeld: problem = fit.para(k) - Plo(k) < kAtLowerBound ? "L BOUND" : "U BOUND"; break;
      // Continues the loop over k, so a parameter with any other status gets no row.
      default: continue;
    }
    write_formatted(report, "(A20,5X,A10,5X,E15.6)", {fit.paraname(k), problem, fit.para(k)});
  }
}

// The Yule-Walker path stores its starting solution.
void ModelAnalysis::write_fitted_model_record() {
  // Returns before loadfix_fake is touched, so a model without AR and MA weights leaves fit
  // unchanged.
  if (spec.nar + spec.nma == 0) return;
  if (spec.load_free != 0) fit.loadfix_fake = spec.loadfix;
  // Loadings, weights, unique variances and the dpsi to ktheta parts come from start, while psi,
  // phi, rho and xi are taken from the current spec and fit.
  const FittedModelRecord record{.load = start.load_com,
                                 .psi = spec.psival,
                                 .A = start.A_com,
                                 .B = start.B_com,
                                 .phi = fit.phival,
                                 .dpsi = start.dpsi_com,
                                 .kpsi = strict_lower_part(start.kpsi_com, spec.nf),
                                 .dtheta = start.dtheta_com,
                                 .ktheta = start.ktheta_com,
                                 .eps = start.eps_com,
                                 .loadfix_fake = fit.loadfix_fake,
                                 .rho = spec.rhoval,
                                 .xi = spec.xival};
  ::write_fitted_model_record(record_unit(run, kFittedModelUnit), record, fitted_model_sizes(), run.console());
}

// Both fitted-model writers take their sizes from here, so their records have the same layout and
// one reader can serve both.
ModelRecordSizes ModelAnalysis::fitted_model_sizes() const {
  return ModelRecordSizes{spec.mv, spec.nf, spec.nar, spec.nma, L, spec.spear == kSpearYes};
}

void ModelAnalysis::write_fit_result_record(const Matrix& loadings, const Matrix& psi, const Matrix3& A,
                                            const Matrix3& B, const LaggedArray& phi) {
  if (spec.nar + spec.nma == 0) return;
  // The caller chooses the solution, but the flags, fit value, unique variances and BootTheta11
  // are those current at the call. The sizes leave spear at false, which this record's field list
  // does not consult.
  const FitResultRecord record{NFLAG, fit_value, loadings, spec.epsval, psi, A, B, phi, BootTheta11};
  ::write_fit_result_record(record_unit(run, results_unit_of_call), record,
                            ModelRecordSizes{spec.mv, spec.nf, spec.nar, spec.nma, L}, run.console());
}

// A flag stays up once any printed solution has failed its test; a later solution that passes does
// not take it down.
void ModelAnalysis::note_printout_tests(bool ar_not_stationary, bool ma_not_identified) {
  if (ar_not_stationary) NFLAG[kNflagArNotStationary] = 1;
  if (ma_not_identified) NFLAG[kNflagMaNotIdentified] = 1;
}
