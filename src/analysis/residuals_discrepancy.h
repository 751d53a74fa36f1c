#pragma once
// The closing report of a fit: every individual's residual lagged matrices
// (observed minus implied), the discrepancy table by lag, the table summed
// over the individuals, and the effective number of parameters.
#include <iosfwd>
#include <optional>
#include <vector>

#include "run/model_specification.h"
#include "util/matrix.h"

// The settings the report reads besides the matrices.
struct DiscrepancyReportSettings {
  int L = 0;     // the largest fitted lag: lags 0..L are reported and summed
  int npar = 0;  // the number of free parameters
};

// Tsigma (NSUB) and rep_sigma hold at least lags 0..L of p x p. For each
// individual: resid_sigma := R_s - rep_sigma (lags 0..L); at PRINT 2, 3 or
// 20 its matrices with their largest absolute residual; always its table of
// lag weights, SSR(P) and RMR(P) with the "Overall" line. With NSUB > 1 the
// "Total" table, whose RMR is the root of the summed mean squares. Last the
// effective number of parameters (TYPE 1 and 2). tsse_vector (L + 2 x 3)
// is left holding the totals, its RMR column square-rooted; resid_sigma the
// last individual's residuals.
void report_residuals_and_discrepancy(std::ostream& report, const ModelSpecification& spec,
                                      const DiscrepancyReportSettings& settings,
                                      const std::vector<LaggedArray>& Tsigma, const LaggedArray& rep_sigma,
                                      LaggedArray& resid_sigma, Matrix& tsse_vector);

// TYPE 1: p m + p + m(m+1)/2 + (NAR + NMA - 1) m^2; TYPE 2: npar less the
// m + rm(rm+1)/2 identification constraints, rm = max(NAR, NMA) m; none for
// any other TYPE.
std::optional<int> effective_number_of_parameters(int type, int p, int m, int nar, int nma, int npar);

// The discrepancy table of one individual's residuals, lags 0..L: rows
// 1..L+1 the lags, row L+2 the whole; column 1 0, column 2 SSR, column 3 the
// mean square (SSR(0) / (p^2 - p), SSR(k) (1/p^2) for k >= 1, the whole over
// (L+1) p^2 - p). With one variable (p = 1) lag 0 has no off-diagonal cell to
// divide by, and with L = 0 neither has the whole: such a mean square is not
// defined and is left out as 0 (the report says so).
Matrix discrepancy_sums(const LaggedArray& resid_sigma, int L);
