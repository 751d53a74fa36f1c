/*
 * Measures how far the implied lagged matrices lie from the observed ones and prints the result by
 * lag. For one individual after another the residuals are formed, condensed by discrepancy_sums
 * into a table of sums and mean squares, added to the running totals and printed. Roots are taken
 * only after the mean squares have been added to the totals. The residual array is reused, so
 * after the loop it holds the last individual only.
 */
#include "analysis/residuals_discrepancy.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>
#include <string>

#include "analysis/factor_autocorrelation_report.h"
#include "util/fortran_format.h"
#include "util/matrix_algebra.h"
#include "util/matrix_printers.h"
#include "util/report_headings.h"

namespace {

constexpr int kTableDecimals = 3;

// Labels count from 1 and lags from 0, so lag k has label k + 1, the same shift as the table rows.
NameList lag_labels(int L) {
  NameList labels(L + 1);
  for (int k = 0; k <= L; ++k) labels(k + 1) = format_A("Lag" + fitted_I(k, 2), 8);
  return labels;
}

NameList column_labels() {
  NameList labels(3);
  labels(1) = "Weights ";
  labels(2) = "SSR(P)  ";
  labels(3) = "RMR(P)  ";
  return labels;
}

void print_residual_matrices(std::ostream& report, const ModelSpecification& spec, int L, int s,
                             const LaggedArray& resid_sigma) {
  print_dash_line(report);
  print_boxed_heading(report, "Manifest variable autocorrelation residual matrices");
  write_free(report, {std::string("Subject No. "), s});
  for (int k = 0; k <= L; ++k) {
    write_free(report, {std::string("lag "), k});
    const Matrix residual = lag_block(resid_sigma, k);
    print_named_matrix(report, residual, spec.NDECIMAL, spec.mnames, spec.mnames);
    // The deviation is measured from the target that max_abs_deviation_from_target assumes when
    // given none; its row and column pick the two variable names printed below the matrix.
    const TargetDeviation largest = max_abs_deviation_from_target(residual);
    write_formatted(report, "('Maximum Absolute Residual: ',1X,A8,1X,'with',1X,A8,1X,'@ lag',I2,1X,'=',1X,F10.4)",
                    {spec.mnames(largest.row), spec.mnames(largest.col), k, largest.max_dev}, Overflow::fit);
    write_formatted(report, "(//)", {});
  }
}

// The lag rows of a table with the lag weights in column 1, then the line of
// the whole (row L + 2).
void print_table(std::ostream& report, const ModelSpecification& spec, int L, Matrix& table, int decimals,
                 const std::string& total_label) {
  // Column 1 arrives as 0 from discrepancy_sums and is filled here, in the caller's matrix. Row L
  // + 2 gets no weight, since the line of the whole prints columns 2 and 3 only.
  for (int k = 0; k <= L; ++k) table(k + 1, 1) = spec.LagWeight(k + 1);
  print_matrix_auto_format_rect(table, L + 1, 3, decimals, lag_labels(L), column_labels(), report);
  // No tab before the second number: a wider first one would lose digits to it.
  write_formatted(report, "(/,1X,A,T22,2F10.3)", {total_label, table(L + 2, 2), table(L + 2, 3)}, Overflow::fit);
  // With p = 1 lag 0 has no off-diagonal cell; the whole lacks cells too only when L = 0, hence
  // the two wordings.
  if (spec.mv == 1)
    write_formatted(report, "(A)",
                    {std::string("Note: With one manifest variable lag 0 has no off-diagonal residual: its RMR(P) ") +
                     (L == 0 ? "and the overall RMR(P) are" : "is") + " not defined and shown as 0."});
}

}  // namespace

// Returns mean squares, not roots, so that the caller can add them over individuals before taking
// the root.
Matrix discrepancy_sums(const LaggedArray& resid_sigma, int L) {
  const int p = resid_sigma.rows();
  Matrix sse_vector(L + 2, 3, 0.0);
  double total = 0.0;
  for (int k = 0; k <= L; ++k) {
    double ssr = 0.0;
    for (int j = 1; j <= p; ++j)
      for (int i = 1; i <= p; ++i) ssr += resid_sigma(k, i, j) * resid_sigma(k, i, j);
    sse_vector(k + 1, 2) = ssr;
    // Lag 0 counts the off-diagonal cells only; the later lags multiply by
    // the reciprocal of the cell count.
    if (k > 0) sse_vector(k + 1, 3) = ssr * (1.0 / (p * p));
    else if (p > 1) sse_vector(k + 1, 3) = ssr / (p * p - p);
    total += ssr;
  }
  sse_vector(L + 2, 2) = total;
  // The cells of all lags less the diagonal of lag 0: for p = 3 and L = 2 this is 27 - 3 = 24,
  // that is 6 + 9 + 9. It is 0 only for p = 1 with L = 0, where the division is skipped.
  const int cells = (L + 1) * p * p - p;
  if (cells > 0) sse_vector(L + 2, 3) = total / cells;
  return sse_vector;
}

// For TYPE 1 the last two terms together remove m * m, the freedom of an oblique rotation of m
// factors. With p = 6, m = 2, NAR = 1 and NMA = 0 the count is 12 + 6 + 4 + 3 - 2 - 2 = 21.
std::optional<int> effective_number_of_parameters(int type, int p, int m, int nar, int nma, int npar) {
  if (type == kExploratory) return p * m + p + (nar + nma) * m * m + m * (m + 1) / 2 - (m - 1) * m - m;
  if (type == kConfirmatory) {
    // With NAR = NMA = 1 and m = 2, rm is 2 and 3 + 2 = 5 constraints come off npar. This is the
    // same number of constraints that SaddlePointCheck holds in nc, so the two formulas must
    // change together.
    const int rm = std::max(nar, nma) * m;
    return npar - rm * (rm + 1) / 2 - m;
  }
  // An empty result makes the report leave out the line of the effective number.
  return std::nullopt;
}

void report_residuals_and_discrepancy(std::ostream& report, const ModelSpecification& spec,
                                      const DiscrepancyReportSettings& settings,
                                      const std::vector<LaggedArray>& Tsigma, const LaggedArray& rep_sigma,
                                      LaggedArray& resid_sigma, Matrix& tsse_vector) {
  const int L = settings.L;
  const int p = spec.mv;
  assert(rep_sigma.max_lag() >= L && rep_sigma.rows() == p);
  assert(spec.LagWeight.size() >= L + 1);
  tsse_vector.assign(L + 2, 3, 0.0);
  resid_sigma.assign(L, p, p, 0.0);
  for (std::size_t index = 0; index < Tsigma.size(); ++index) {
    const int s = static_cast<int>(index) + 1;
    const LaggedArray& R = Tsigma[index];
    assert(R.max_lag() >= L && R.rows() == p);
    for (int j = 1; j <= p; ++j)
      for (int i = 1; i <= p; ++i)
        for (int k = 0; k <= L; ++k) resid_sigma(k, i, j) = R(k, i, j) - rep_sigma(k, i, j);
    // Must run inside the loop, before the next individual overwrites resid_sigma.
    if (prints_optional_sections(spec.printtype)) print_residual_matrices(report, spec, L, s, resid_sigma);
    print_dash_line(report);
    print_boxed_heading(report, "Discrepancy function: Sum of squared residuals");
    Matrix sse_vector = discrepancy_sums(resid_sigma, L);
    for (int row = 1; row <= L + 2; ++row) {
      // The totals take the mean square before the root below replaces it. Two individuals with
      // mean squares 0.01 and 0.03 at a lag print about 0.1 and 0.173 and give a total of 0.2, the
      // root of 0.04.
      tsse_vector(row, 2) += sse_vector(row, 2);
      tsse_vector(row, 3) += sse_vector(row, 3);
      sse_vector(row, 3) = std::sqrt(sse_vector(row, 3));
    }
    print_table(report, spec, L, sse_vector, kTableDecimals, "Overall");
  }
  // The combined RMR is the root of the summed mean squares, not of their mean.
  for (int row = 1; row <= L + 2; ++row) tsse_vector(row, 3) = std::sqrt(tsse_vector(row, 3));
  // For a single individual the table would only repeat the one above. tsse_vector is complete
  // either way, but its column 1 receives the lag weights only when this table is printed.
  if (Tsigma.size() > 1) {
    print_dash_line(report);
    print_boxed_heading(report, "Discrepancy function: Sum of squared residuals for all individuals");
    print_table(report, spec, L, tsse_vector, spec.NDECIMAL, "Total");
  }
  const std::optional<int> effective =
      effective_number_of_parameters(spec.fatype, p, spec.nf, spec.nar, spec.nma, settings.npar);
  if (effective) write_formatted(report, "('Effective number of parameters',T40,I4)", {*effective}, Overflow::fit);
  write_formatted(report, "(/)", {});
  print_dash_line(report);
}
