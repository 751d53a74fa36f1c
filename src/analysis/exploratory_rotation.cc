// Rotation of an exploratory solution with more than one factor: the whole
// fitted solution rotated obliquely by the criterion ROT, its report
// (RTYPE = 2), the loadings that the bootstrap fits of the data set are
// aligned to, and the fit-result record of the rotated solution. Also the
// conversions between the reported solution and its member arrays.
#include <ostream>

#include "analysis/model_analysis.h"
#include "analysis/rotated_solution_report.h"
#include "rotation/dynamic_rotation.h"
#include "rotation/dynamic_transformation.h"

void ModelAnalysis::rotate_exploratory_solution(bool is_original_data) {
  adopt_target_factor_names();
  rotate_into_reported_solution(fitted_solution());
  // Both RTYPEs store the oblique solution, so both align the bootstrap fits to it.
  store_boot_order_matrix(is_original_data);
  if (spec.rotate_type == kOrthogonalRotation) {
    // No printout follows; the record still describes the solution it holds.
    const SolutionConditions found = weight_conditions(reported_solution());
    NFLAG[kNflagArNotStationary] = found.not_stationary;
    NFLAG[kNflagMaNotIdentified] = found.not_identified;
    BootTheta11 = predicted_factor_covariance(phi_rot, psi_rot);
  } else {
    report_rotated_solution();
  }
  if (spec.write_fit_record != 0) write_fit_result_record(load_rot, psi_rot, A_rot, B_rot, phi_rot);
}

void ModelAnalysis::report_rotated_solution() {
  print_solution_title(run.report_unit(), run.context.title,
                       estimates_title("oblique", spec.rot_criterion_name, ""));
  // The boundary flags 3 and 4 describe the fitted estimates, which the
  // rotation does not change; only the printout's own tests start afresh.
  NFLAG[kNflagArNotStationary] = 0;
  NFLAG[kNflagMaNotIdentified] = 0;
  const DynamicSolution rotated = reported_solution();
  print_solution(solution_to_print(rotated), spec.printtype == kPrintLevelTrace ? kPrintFull : kPrintCondensed, 1);
  report_time_series_fit(load_rot, phi_rot, spec.epsval);
  if (spec.printtype >= kPrintLevelStandard) report_implied_and_free_phi(phi_rot);
}

void ModelAnalysis::rotate_into_reported_solution(const DynamicSolution& input) {
  std::ostream& report = run.report_unit();
  print_rotation_trace_heading(report, spec.printtype);
  DynamicSolution rotated;
  rotate_dynamic_solution(spec.rot_criterion, spec.printtype, input, spec.mtarget, spec.rotate_parameter,
                          spec.Atarget, spec.Btarget, spec.column_sign, spec.RegWeight, rotated, report,
                          run.console());
  keep_reported_solution(rotated);
}

void ModelAnalysis::store_boot_order_matrix(bool is_original_data) {
  if (spec.rot_criterion != kTargetCriterion && is_original_data) run.context.BootOrderMatrix = load_rot;
}

// The user's factor names follow a specified loading target; the loading
// target of a bootstrap fit may be the stored loadings of its data set.
void ModelAnalysis::adopt_target_factor_names() {
  if (any_target_cell_specified(spec.mtarget) && spec.tfnames.size() == spec.nf) spec.fnames = spec.tfnames;
}

DynamicSolution ModelAnalysis::fitted_solution() const {
  return DynamicSolution{spec.loadval, spec.psival, fit.phival, spec.nar > 0 ? spec.Aval : Matrix3(),
                         spec.nma > 0 ? spec.Bval : Matrix3()};
}

DynamicSolution ModelAnalysis::reported_solution() const {
  return DynamicSolution{load_rot, psi_rot, phi_rot, A_rot, B_rot};
}

void ModelAnalysis::keep_reported_solution(const DynamicSolution& solution) {
  load_rot = solution.loadings;
  psi_rot = solution.psi;
  phi_rot = solution.phi;
  A_rot = solution.A;
  B_rot = solution.B;
}
