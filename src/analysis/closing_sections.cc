// The closing sections of a fit on the main path: the correlated-shock
// representation of an ARMA process, the fit-result record of a
// confirmatory fit, and the shock-factor representation with its check
// against the implied manifest correlations. The reported solution is the
// rotated one for an exploratory fit with more than one factor, the fitted
// one otherwise; the value arrays keep the fit.
#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "analysis/ma_shock_correlations.h"
#include "analysis/model_analysis.h"
#include "model/shock_factor_representation.h"
#include "rotation/dynamic_transformation.h"
#include "util/fortran_format.h"
#include "util/matrix_algebra.h"
#include "util/matrix_printers.h"
#include "util/report_headings.h"

void ModelAnalysis::report_correlated_shocks() {
  const bool rotated = spec.fatype == kExploratory && spec.nf > 1;
  LaggedArray psi_star;
  Vector psi_sd;
  const int degenerate =
      ma_shock_correlations(spec.nma, spec.nf, rotated ? B_rot : spec.Bval, rotated ? psi_rot : spec.psival,
                            psi_star, psi_sd);
  if (!prints_detailed_sections(spec.printtype)) return;
  print_correlated_shocks(psi_star, psi_sd);
  if (degenerate > 0)
    write_formatted(run.report_unit(),
                    "('Note: ',I3,' shock(s) of the moving-average part have no positive variance;',"
                    "' their correlations are shown as 0.')",
                    {degenerate}, Overflow::fit);
}

// The exploratory and the confirmatory layouts differ in their boxes, their
// spacing and the spelling of their headings.
void ModelAnalysis::print_correlated_shocks(const LaggedArray& psi_star, const Vector& psi_sd) {
  std::ostream& report = run.report_unit();
  const bool exploratory = spec.fatype == kExploratory;
  const int m = spec.nf;
  print_dash_line(report);
  if (exploratory) {
    print_boxed_heading(report, "Correlated shock representation of ARMA process: Lagged shock correlations");
  } else {
    print_star_box_title(report, run.context.title);
    print_star_box_title(report, "Correlated shock representation of ARMA process");
    print_boxed_heading(report, "Correlated shcok representation of ARMA process: Lagged shock correlations");
  }
  for (int k = 0; k <= spec.nma; ++k) {
    write_free(report, {std::string("lag "), k});
    print_matrix_auto_format_rect(lag_block(psi_star, k), m, m, spec.NDECIMAL, spec.fnames, spec.fnames, report);
    if (exploratory) write_formatted(report, "(//)", {});
  }
  write_formatted(report, "(//)", {});
  print_boxed_heading(report, exploratory ? "Correlated shock representation of ARMA process: Shock standard deviations"
                                          : "Correlated shock representation of ARMA process: shock standard deviations");
  print_matrix_auto_format(psi_sd.data(), m, m, 1, spec.NDECIMAL, spec.fnames, NameList(1, "SD      "), report);
}

void ModelAnalysis::write_confirmatory_fit_record() {
  write_fit_result_record(spec.loadval, spec.psival, spec.Aval, spec.Bval, fit.phival);
}

// The representation is built from a copy of the reported solution, so a
// later fit of the run still starts from the fitted values.
void ModelAnalysis::report_shock_factor_representation() {
  std::ostream& report = run.report_unit();
  const DynamicSolution solution =
      spec.fatype == kExploratory && spec.nf > 1 ? reported_solution() : fitted_solution();
  print_dash_line(report);
  print_star_box_title(report, run.context.title);
  print_star_box_title(report, "Shock-factor representation of process factor analysis model");
  print_boxed_heading(report, "Factor loadings");
  LaggedArray Srep_sigma;
  shock_factor_representation(spec, solution.loadings, solution.psi, solution.A, solution.B, Srep_sigma, report);
  double D = std::numeric_limits<double>::lowest();
  for (int k = 0; k <= L; ++k)
    for (int j = 1; j <= spec.mv; ++j)
      for (int i = 1; i <= spec.mv; ++i) {
        Srep_sigma(k, i, j) = Srep_sigma(k, i, j) - rep_sigma(k, i, j);
        D = std::max(D, std::abs(Srep_sigma(k, i, j)));
      }
  print_boxed_heading(report, "Largest absolute difference between Process- and Shock- implied MV correlations");
  write_formatted(report, "('After ',I4,1X,'lags = ',E12.4)", {spec.shock, D});
  print_dash_line(report);
}
