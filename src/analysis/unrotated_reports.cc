// The report sections of a solution as members of the analysis: the
// printout of one solution, the time-series fit measures with the
// per-individual comparison of implied and model-free autocorrelations, and
// the reports of the unrotated confirmatory and one-factor solutions.
#include <ostream>
#include <string>

#include "analysis/factor_autocorrelation_report.h"
#include "analysis/model_analysis.h"
#include "analysis/time_series_fit.h"
#include "util/fortran_format.h"
#include "util/report_headings.h"

namespace {

void boxed_heading_between_breaks(std::ostream& report, const std::string& heading) {
  write_formatted(report, "(//)", {});
  print_boxed_heading(report, heading);
  write_formatted(report, "(//)", {});
}

}  // namespace

// Goes through the free function of the same name, which also updates BootTheta11, and hands the
// outcome of its two condition checks to note_printout_tests.
void ModelAnalysis::print_solution(const SolutionToPrint& solution, int print_mode, int compare_targets) {
  const SolutionConditions found = ::print_solution(run.report_unit(), spec, L, run.iteration.ma_start_status,
                                                    solution, print_mode, compare_targets, BootTheta11);
  note_printout_tests(found.not_stationary != 0, found.not_identified != 0);
}

void ModelAnalysis::report_time_series_fit(const Matrix& loadings, const LaggedArray& Phi, const Vector& eps) {
  // Cleared first because the free function leaves an individual's array alone when its measures
  // are undefined or the inversion fails; values of an earlier solution would otherwise be shown
  // as belonging to this one. The returned code can be dropped, as the report already holds the
  // note.
  for (LaggedArray& individual : ModelFreePhi) individual.fill(0.0);
  (void)::report_time_series_fit(run.report_unit(), run.console(), Tsigma, spec.NLCF, L, loadings, Phi, eps,
                                 &ModelFreePhi);
}

// Call after report_time_series_fit, which fills ModelFreePhi for the same solution; an individual
// without defined measures shows zeros there. The count passed is NLCF + 1 because lag 0 is
// included.
void ModelAnalysis::report_implied_and_free_phi(const LaggedArray& P) {
  std::ostream& report = run.report_unit();
  for (int s = 1; s <= spec.nsubject; ++s) {
    if (spec.nsubject > 1) write_formatted(report, "(/,/,'Subject No. ',I4)", {s}, Overflow::fit);
    boxed_heading_between_breaks(report, "Common factor autocorrelation function Phi: Implied Vs. Model free");
    print_implied_and_free_phi(report, spec.NLCF + 1, L, spec.nf, spec.fnames, P,
                               ModelFreePhi[static_cast<std::size_t>(s - 1)]);
  }
}

// A confirmatory solution is reported in full here. An exploratory one takes over the target
// factor names, and only with a single factor is it also reported, since no rotation follows.
void ModelAnalysis::report_unrotated_solution() {
  if (spec.fatype == kConfirmatory) {
    report_time_series_fit(spec.loadval, fit.phival, spec.epsval);
    if (spec.printtype >= kPrintLevelStandard) report_implied_and_free_phi(fit.phival);
    return;
  }
  if (spec.fatype != kExploratory) return;
  adopt_target_factor_names();
  if (spec.nf == 1) report_one_factor_solution();
}

// Copies the fitted estimates into the rotated-solution members and reports from those, so the
// printout, the fit measures and the record all use the same values. Weights that the model lacks
// become empty arrays, clearing anything left from before.
void ModelAnalysis::report_one_factor_solution() {
  boxed_heading_between_breaks(run.report_unit(), "Rotation is not possible when there is only one factor.");
  A_rot = spec.nar > 0 ? spec.Aval : Matrix3();
  B_rot = spec.nma > 0 ? spec.Bval : Matrix3();
  load_rot = spec.loadval;
  phi_rot = fit.phival;
  psi_rot = spec.psival;
  // The boundary flags 3 and 4 describe the fitted estimates, which this
  // solution is; only the printout's own tests start afresh.
  NFLAG[kNflagArNotStationary] = 0;
  NFLAG[kNflagMaNotIdentified] = 0;
  if (spec.nar > 0 || spec.nma > 0) {
    // Holds references and pointers to the members, not copies, so they must stay unchanged until
    // the printout is done. A null pointer marks a weight set the model does not have.
    const SolutionToPrint solution{load_rot, psi_rot, spec.nar > 0 ? &A_rot : nullptr,
                                   spec.nma > 0 ? &B_rot : nullptr, &phi_rot};
    print_solution(solution, spec.printtype == kPrintLevelTrace ? kPrintFull : kPrintCondensed, 1);
  }
  report_time_series_fit(load_rot, phi_rot, spec.epsval);
  if (spec.printtype >= kPrintLevelStandard) report_implied_and_free_phi(phi_rot);
  if (spec.write_fit_record != 0) write_fit_result_record(load_rot, psi_rot, A_rot, B_rot, phi_rot);
}
