// The Yule-Walker path of an exploratory fit (ROTSTART = 1, and every
// P-technique analysis): the starting solution is the estimate. It is
// rotated obliquely by the criterion, reported with its time-series fit and
// the implied against the model-free factor correlations, and stored in the
// one fit-result record of the analysis; the iteration does not run.
#include <ostream>
#include <string>

#include "analysis/factor_autocorrelation_report.h"
#include "analysis/fit_result_record.h"
#include "analysis/model_analysis.h"
#include "analysis/rotated_solution_report.h"
#include "rotation/dynamic_transformation.h"
#include "run/side_files.h"
#include "util/fortran_format.h"
#include "util/matrix_printers.h"
#include "util/report_headings.h"

// The table prints at every PRINT level; the boundary tests of the start
// are made whatever write_fit_record holds.
void ModelAnalysis::report_measurement_error_variances() {
  std::ostream& report = run.report_unit();
  print_dash_line(report);
  print_boxed_heading(report, "Measurement error variances");
  print_matrix_auto_format(start.eps_com.data(), spec.mv, spec.mv, 1, spec.NDECIMAL, spec.mnames,
                           NameList(1, "M-ERROR "), report);
  set_boundary_flags(start.eps_com, start.dpsi_com, start.dtheta_com);
}

void ModelAnalysis::rotate_and_report_yule_walker(bool is_original_data) {
  std::ostream& report = run.report_unit();
  // The reports cover lags 0..NLCF; the first evaluation gave lags 0..L only.
  if (spec.NLCF > L) {
    spec.nlag = spec.NLCF;
    engine.implied_lagged_matrices(note_channel());
    spec.nlag = L;
  }
  const DynamicSolution starting_solution{start.load_com, spec.psival, fit.phival,
                                          spec.nar > 0 ? start.A_com : Matrix3(),
                                          spec.nma > 0 ? start.B_com : Matrix3()};
  if (spec.nf > 1) {
    rotate_into_reported_solution(starting_solution);
    print_solution_title(report, run.context.title, estimates_title("oblique", spec.rot_criterion_name, ""));
    store_boot_order_matrix(is_original_data);
  } else {
    write_formatted(report, "(//)", {});
    print_boxed_heading(report, "Rotation is not possible when there is only one factor.");
    write_formatted(report, "(//)", {});
    keep_reported_solution(starting_solution);
  }
  adopt_target_factor_names();
  // The printout's tests describe the solution it prints and stores.
  NFLAG[kNflagArNotStationary] = 0;
  NFLAG[kNflagMaNotIdentified] = 0;
  const DynamicSolution reported = reported_solution();
  print_solution(solution_to_print(reported), spec.printtype == kPrintLevelTrace ? kPrintFull : kPrintCondensed, 1);
  print_dash_line(report);
  report_time_series_fit(load_rot, phi_rot, start.eps_com);
  if (spec.printtype >= kPrintLevelStandard) {
    for (int s = 1; s <= spec.nsubject; ++s) {
      if (spec.nsubject > 1) write_formatted(report, "(/,/,'Subject No. ',I4)", {s}, Overflow::fit);
      write_formatted(report, "(//)", {});
      print_boxed_heading(report, "Factor correlation function Phi: Implied Vs. Model free");
      write_formatted(report, "(//)", {});
      print_implied_and_free_phi(report, spec.NLCF + 1, L, spec.nf, spec.fnames, phi_rot,
                                 ModelFreePhi[static_cast<std::size_t>(s - 1)]);
    }
  }
  // A P-technique fit covers lag 0 alone; its record counts the other lags
  // as unexplained. The second model has no P-technique.
  if (model == 1 && spec.PFACTOR == 1) fit_value += lagged_sum_of_squares_value;
  if (spec.write_fit_record == 0) return;
  const FitResultRecord record{NFLAG, fit_value, load_rot, start.eps_com, psi_rot, A_rot, B_rot, phi_rot,
                               BootTheta11};
  ::write_fit_result_record(record_unit(run, results_unit_of_call), record,
                            ModelRecordSizes{spec.mv, spec.nf, spec.nar, spec.nma, L}, run.console());
}
