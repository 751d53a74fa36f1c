#pragma once
// The fit value of a fit: the lag-weighted sum of squared residuals between
// every individual's observed lagged matrices and one set of implied ones.
#include <iosfwd>
#include <vector>

#include "util/matrix.h"

// fit = sum_s sum_l w(l + 1) sum_ij (S_s(l; i, j) - Sigma(l; i, j))^2 over
// lags l = 0..L (L = rep_sigma.max_lag()) and every cell, lag 0's diagonal
// and both triangles included. Tsigma: one (>= L lags, mv, mv) array per
// individual. Leaves Sigma with the last individual's lags 0..L and
// resid_sigma with its weighted squared residuals. At PRINT = 20 (printtype)
// writes one line (2I8, E15.4) per individual and lag: s, l, the lag's sum.
double weighted_sum_of_squared_residuals(const std::vector<LaggedArray>& Tsigma, const LaggedArray& rep_sigma,
                                         const Vector& weight, int printtype, std::ostream& report,
                                         LaggedArray& Sigma, LaggedArray& resid_sigma);
