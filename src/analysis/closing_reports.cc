// The closing report sections of a fit as members of the analysis: the
// implied manifest lagged matrices with their block-Toeplitz check, and the
// residuals, discrepancy and effective number of parameters.
#include <cmath>
#include <ostream>
#include <string>

#include "analysis/lagged_data.h"
#include "analysis/model_analysis.h"
#include "analysis/residuals_discrepancy.h"
#include "model/block_toeplitz_check.h"
#include "util/fortran_format.h"
#include "util/matrix_algebra.h"
#include "util/matrix_printers.h"
#include "util/report_headings.h"

// Prints one block per lag from 0 through L inclusive, so L = 2 gives three, then tests the same
// lags jointly for positive definiteness. A smallest eigenvalue of zero or above adds nothing to
// the report.
void ModelAnalysis::report_implied_matrices() {
  std::ostream& report = run.report_unit();
  print_dash_line(report);
  print_star_box_title(report, run.context.title);
  print_boxed_heading(report, "Manifest variable autocorrelation matrices implied by the model");
  for (int k = 0; k <= L; ++k) {
    write_free(report, {std::string("lag "), k});
    print_named_matrix(report, lag_block(rep_sigma, k), spec.NDECIMAL, spec.mnames, spec.mnames);
    write_formatted(report, "(//)", {});
  }
  // The check works on its own array, so whatever it does to its argument leaves rep_sigma intact
  // for the later sections.
  LaggedArray implied = leading_lags(rep_sigma, L);
  double lambda = 0.0;
  (void)block_toeplitz_eigen(implied, lambda, kToeplitzCheckOnly);
  // NaN needs its own test: NaN < 0.0 is false, so a failed eigenvalue computation would otherwise
  // pass without a note.
  if (std::isnan(lambda)) {
    write_formatted(report, "(A)", {std::string("Note: The eigenvalues of the Toeplitz manifest variable "
                                                "autocorrelation matrix could not be computed.")});
    write_formatted(report, "(//)", {});
  } else if (lambda < 0.0) {
    write_formatted(report, "(A)",
                    {std::string("Note: The Toeplitz common factor autocorrelation matrix is not positive definite.")});
    write_formatted(report, "('      Smallest eigenvalue = ',E12.4)", {lambda});
    write_formatted(report, "(//)", {});
  }
}

// Delegates to the free function of the same name; the leading :: is required, since the plain
// name would find this member. The new spec.nlag must be set before the call, which receives spec,
// and it stays in force afterwards.
void ModelAnalysis::report_residuals_and_discrepancy() {
  spec.nlag = L;  // the residuals cover the fitted lags
  ::report_residuals_and_discrepancy(run.report_unit(), spec, {L, fit.npar()}, Tsigma, rep_sigma, resid_sigma,
                                     tsse_vector);
}
