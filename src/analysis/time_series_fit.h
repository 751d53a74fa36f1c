#pragma once
// The time-series fit measures of a reported solution: for every individual
// and lag, the model-free factor autocorrelations that the individual's
// lagged correlations imply given the loadings and the error variances alone,
// against the autocorrelations implied by the fitted process.
#include <iosfwd>
#include <vector>

#include "util/matrix.h"

// Tsigma (NSUB) of lags 0..NLCF (p x p); L the largest fitted lag; loadings
// (p x m); Phi at least lags 0..NLCF (m x m); eps (p). Prints after a dash
// line, per individual s, the boxed "Subject" heading, the boxed "Time series
// fit measures" table of SSR(Phi) and RMR(Phi) for lags 0..NLCF (lags above L
// marked "  *  " and closed by the extrapolation note). When ModelFreePhi is
// given (NSUB arrays of lags 0..NLCF, m x m) it receives the standardised
// model-free autocorrelations. An individual whose model-free lag-0 factor
// variances are not all positive (or whose measures are not finite) gets a
// note in place of its rows, its ModelFreePhi left as it was. Returns 0, or
// the code of a failed inversion
// of Lambda'Lambda (its message on the console), after which a note in the
// report replaces the tables and ModelFreePhi is left as it was.
[[nodiscard]] int report_time_series_fit(std::ostream& report, std::ostream& console,
                                         const std::vector<LaggedArray>& Tsigma, int NLCF, int L,
                                         const Matrix& loadings, const LaggedArray& Phi, const Vector& eps,
                                         std::vector<LaggedArray>* ModelFreePhi);
