#pragma once
// The summary of one reported quantity of one data set: from its sample
// estimate t and its N = BNUMBER bootstrap replicates, the bootstrap
// standard error and the lower and upper limits at 90% and 95% of four
// kinds: normal theory (optionally on a transformed scale), percentile,
// bias-corrected percentile and smoothed density.
#include <array>
#include <optional>

#include "util/matrix.h"

struct RunState;

// Scales of the normal-theory limits.
inline constexpr int kIdentityScale = 1;
inline constexpr int kFisherZScale = 2;   // correlations, estimate in (-1, 1)
inline constexpr int kLogitScale = 3;     // proportions, estimate in (0, 1)
inline constexpr int kLogScale = 4;       // positive values

// The 18 results of one quantity, positions 1..18: t; SE; the lower 90%
// limits of the kinds normal, percentile, bias-corrected, density (3-6);
// their upper 90% limits (7-10); the lower (11-14) and upper (15-18) 95%
// limits in the same kind order.
inline constexpr int kSummaryLength = 18;

// Limits of one kind: lower 90%, upper 90%, lower 95%, upper 95%.
using LimitSet = std::array<double, 4>;

// The replicates in descending order: X(k) is the k-th largest, X(1) the
// largest, X(N) the smallest; equal replicates keep their input order.
struct OrderedReplicates {
  Vector xpar;    // the replicates
  IntVector Ipar; // their descending order
  int count() const { return xpar.size(); }
  double X(int k) const { return xpar(Ipar(k)); }
};
OrderedReplicates order_replicates(const double* x, int N);

// k(p) = floor(N p + 1e-8): the order index of probability p.
int order_index(int N, double p);

// X(k(0.95)), X(max(1, k(0.05))), X(k(0.975)), X(max(1, k(0.025))).
LimitSet percentile_limits(const OrderedReplicates& X);

// The starting pairs of the density limits: X(k(0.2)), X(N), X(k(0.8)), X(1).
std::array<double, 4> density_brackets(const OrderedReplicates& X);

// M, the replicates counted above t: with H = floor(N / 2), those strictly
// greater than t when t >= X(H), those greater than or equal to t otherwise.
int bias_correction_count(double t, const OrderedReplicates& X);

// With p0 = 1 - M/N and z0 its normal quantile (0 for p0 = 0 or 1): X(k),
// k = floor(N + 1 - Phi(2 z0 -+ z) N) held within 1..N, for z = 1.645, 1.96.
LimitSet bias_corrected_limits(double t, const OrderedReplicates& X);

// sqrt(sum (x - mean)^2 / N), with the divisor N.
double bootstrap_standard_error(const double* x, int N);

// The normal-theory interval t -+ z se at the level, z the normal quantile
// of 1 - (1 - level)/2, formed on the scale of the code and carried back:
// Fisher z tanh(atanh(t) -+ z se/(1 - t^2)), logit, log. Returns 0; or 1 for
// a code outside 1..4, 2 for a level outside [1e-5, 0.99995], 4, 5 or 6 for
// an estimate outside the scale's domain (Fisher z, logit, log), each with
// lower and upper untouched; or 3 for se below 1e-10, with both limits
// marked unavailable (kLimitsUnavailable). The checks run in this order.
[[nodiscard]] int transformed_normal_interval(int code, double level, double t, double se, double& lower,
                                              double& upper);

// The 18 results (resized) of the quantity with estimate t and replicates
// x(1..N), N = BNUMBER >= 5 (consecutive doubles). The normal-theory limits
// are t -+ 1.645 SE and t -+ 1.96 SE, or with a code those of
// transformed_normal_interval where it forms them (a failed transform leaves
// the plain limits, se below 1e-10 marks them unavailable). The density
// limits are formed only when CITYPE is DENSITY, by the smoothing job whose
// settings stand in run.smoothing; otherwise they are 0. Returns the code of
// density_ci_limits (kDensityLimitsFormed also when they are not asked for).
[[nodiscard]] int bootstrap_parameter_summary(RunState& run, double t, const double* x, Vector& result,
                                              std::optional<int> code = std::nullopt);
