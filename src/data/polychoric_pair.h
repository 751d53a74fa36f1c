#pragma once
// Maximum-likelihood polychoric correlation of one two-way contingency table
// of ordinal categories: thresholds fixed at the normal quantiles of the
// cumulative marginal proportions, the correlation minimising minus the
// multinomial log-likelihood of the cell counts under the standard bivariate
// normal (bracketing from the product-moment correlation, then Brent's
// method with the derivative).
#include <array>
#include <limits>
#include <vector>

#include "util/matrix.h"

inline constexpr int kMaxCategories = 10;
inline constexpr int kThresholdSlots = 11;  // slots 0..10
inline constexpr double kThresholdBound = 1e10;

// Threshold vector of one variable: slot k at index k; slot 0 holds -1e10,
// slot K (K categories) +1e10, the slots above K stay 0.
using ThresholdSlots = std::array<double, kThresholdSlots>;

// Status of one pair.
inline constexpr int kPolychoricOk = 0;
inline constexpr int kZeroVariance = -10000;        // a variable has one category (or the table is empty)
inline constexpr int kPerfectNegative = -20000;     // product-moment correlation within 1e-8 of -1
inline constexpr int kPerfectPositive = -30000;     // product-moment correlation within 1e-8 of +1
inline constexpr int kEmptyCell = -40000;           // the table has an empty cell
inline constexpr int kSearchNotConverged = -50000;  // the search stopped at its iteration limit

// Estimates the polychoric correlation r of the leading nrow x ncol block of
// counts (rows and columns without any count already removed; nrow, ncol at
// most 10). With stabilise set, a table with an empty cell gets
// 1/(nrow ncol) added to every cell before thresholds and search. Returns
// the status: kPolychoricOk; kEmptyCell or kSearchNotConverged with the
// estimate and the thresholds; kPerfectNegative or kPerfectPositive with
// r = -1 or +1 (the product-moment value) and all threshold slots 0;
// kZeroVariance with r = 0 and all threshold slots 0.
[[nodiscard]] int polychoric_pair(const IntMatrix& counts, int nrow, int ncol, bool stabilise, double& r,
                                  ThresholdSlots& row_thresholds, ThresholdSlots& column_thresholds);

// Product-moment correlation of a table with the scores 1..nrow and 1..ncol
// (the ranks of the categories), over the cells with a positive count.
// Returns kZeroVariance (r not set) when either variance is below 1e-10 or
// the table holds no count; otherwise kPolychoricOk, kPerfectNegative or
// kPerfectPositive with r set.
[[nodiscard]] int product_moment_from_table(const Matrix& xn, double& r);

// Thresholds from the marginal proportions of xn: element 0 = -1e10, element
// nrow (ncol) = +1e10, element k the normal quantile of the cumulative
// proportion of the first k rows (columns). The vectors are resized to
// nrow + 1 and ncol + 1.
void thresholds_from_margins(const Matrix& xn, std::vector<double>& thresholdr, std::vector<double>& thresholdc);

// The work state that the likelihood and its derivative read.
struct PolychoricTableState {
  Matrix xncell;                   // counts, plus the stabilising constant when it applies
  std::vector<double> thresholdr;  // 0..nrow
  std::vector<double> thresholdc;  // 0..ncol
  Matrix probabilities;            // cell probabilities at the last rho evaluated
  Matrix derivatives;              // their derivatives with respect to rho
  double evaluated_rho = std::numeric_limits<double>::quiet_NaN();  // rho of the two above
};

// Fills probabilities and derivatives at rho (kept when rho is the one last
// evaluated: the search asks for the function and its derivative at the
// same point).
void cell_probabilities(PolychoricTableState& state, double rho);

// Minus the log-likelihood at rho limited to [-0.999, 0.999], with cell
// probabilities floored at 1e-20 (the stored probabilities stay unfloored);
// 1e30 when rho lies outside that range.
double polychoric_neg_loglik(PolychoricTableState& state, double rho);

// Derivative of minus the log-likelihood at rho itself (not limited). Cells
// without count contribute nothing.
double polychoric_neg_loglik_derivative(PolychoricTableState& state, double rho);
