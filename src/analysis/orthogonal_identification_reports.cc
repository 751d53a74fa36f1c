// The three orthogonal identifications that RTYPE = 1 reports for a rotated
// exploratory solution: uncorrelated shocks and uncorrelated factors, each
// rotated orthogonally by the criterion, and uncorrelated factors with
// uncorrelated shocks. All three start from the fitted estimates, which they
// leave as they are; nothing of them reaches a record.
#include <ostream>
#include <string>

#include "analysis/model_analysis.h"
#include "analysis/rotated_solution_report.h"
#include "model/block_toeplitz_check.h"
#include "rotation/orthogonal_identifications.h"
#include "util/fortran_format.h"
#include "util/report_headings.h"

namespace {

// A matrix is singular here when its smallest eigenvalue is not above 1e-10.
bool is_singular(const Matrix& X) {
  LaggedArray work3d(0, X.rows(), X.cols(), 0.0);
  for (int j = 1; j <= X.cols(); ++j)
    for (int i = 1; i <= X.rows(); ++i) work3d(0, i, j) = X(i, j);
  double lambda = 0.0;
  return block_toeplitz_eigen(work3d, lambda, kToeplitzCheckOnly) != kToeplitzPositiveDefinite;
}

void write_between_breaks(std::ostream& report, const std::string& line) {
  write_formatted(report, "(//)", {});
  write_formatted(report, "(A)", {line});
  write_formatted(report, "(//)", {});
}

constexpr const char* kNoUncorrelatedShocks =
    " Psi is singular. Orthogonal rotation with uncorrelated shocks is not possible";
constexpr const char* kNoUncorrelatedFactors =
    " Phi-0 is singular. Orthogonal rotation with uncorrelated factors is not possible";
constexpr const char* kNoUncorrelatedFactorsAndShocks =
    " Psi/Phi-0 is singular. Orthogonal rotation with uncorrelated shocks and uncorrelated factors is not possible";

}  // namespace

// Definiteness does not change under a rotation, so the fitted matrices decide.
void ModelAnalysis::report_orthogonal_identifications() {
  std::ostream& report = run.report_unit();
  singular_psi_flag = is_singular(spec.psival) ? 1 : 0;
  singular_phi0_flag = is_singular(lag_zero_matrix(fit.phival)) ? 1 : 0;
  if (singular_psi_flag != 0) write_between_breaks(report, kNoUncorrelatedShocks);
  else report_uncorrelated_shocks_rotation();
  if (singular_phi0_flag != 0) write_between_breaks(report, kNoUncorrelatedFactors);
  else report_uncorrelated_factors_rotation();
  if (singular_psi_flag != 0 || singular_phi0_flag != 0) write_between_breaks(report, kNoUncorrelatedFactorsAndShocks);
  else report_uncorrelated_factors_and_shocks();
}

void ModelAnalysis::report_uncorrelated_shocks_rotation() { report_orthogonal_rotation(true); }

void ModelAnalysis::report_uncorrelated_factors_rotation() { report_orthogonal_rotation(false); }

void ModelAnalysis::report_orthogonal_rotation(bool uncorrelated_shocks) {
  std::ostream& report = run.report_unit();
  print_rotation_trace_heading(report, spec.printtype);
  DynamicSolution identified;
  const DynamicSolution fitted = fitted_solution();
  const int code =
      uncorrelated_shocks
          ? rotate_uncorrelated_shocks(spec.rot_criterion, spec.printtype, fitted, spec.mtarget,
                                       spec.rotate_parameter, spec.column_sign, identified, report, run.console())
          : rotate_uncorrelated_factors(spec.rot_criterion, spec.printtype, fitted, spec.mtarget,
                                        spec.rotate_parameter, spec.column_sign, identified, report, run.console());
  // A transformation that could not be formed leaves the fitted solution,
  // which must not be reported as the identification.
  if (code != 0) {
    write_between_breaks(report, uncorrelated_shocks ? kNoUncorrelatedShocks : kNoUncorrelatedFactors);
    return;
  }
  const std::string kind = uncorrelated_shocks ? ": Uncorrelated shocks" : ": Uncorrelated factors";
  print_solution_title(report, run.context.title, estimates_title("orthogonal", spec.rot_criterion_name, kind));
  print_solution(solution_to_print(identified), kPrintFull, 1);
}

// The oblique solution was stored before; this identification takes its
// place in the reported arrays, from the fitted estimates.
void ModelAnalysis::report_uncorrelated_factors_and_shocks() {
  std::ostream& report = run.report_unit();
  DynamicSolution identified;
  if (identify_uncorrelated_factors_and_shocks(fitted_solution(), spec.column_sign, identified, run.console()) != 0) {
    write_between_breaks(report, kNoUncorrelatedFactorsAndShocks);
    return;
  }
  keep_reported_solution(identified);
  if (!prints_detailed_sections(spec.printtype)) return;
  print_dash_line(report);
  print_star_box_title(report, "Alternative Identification: Uncorrelated factors and uncorrelated shocks");
  write_formatted(report, "(//)", {});
  print_solution(solution_to_print(identified), kPrintUncorrelatedFactorsAndShocks, 1);
}
