#pragma once
// Density-based confidence limits of one reported quantity: quantiles of a
// smooth distribution fitted to its bootstrap replicates (the reference
// distribution of CITARGET, transformed by the monotone polynomial that the
// smoothing chooses by BIC) instead of order statistics.
#include <array>

struct RunState;

// Limits that cannot be formed are marked by this value in both places.
inline constexpr double kLimitsUnavailable = 1e11;

// Why the density limits of a quantity are unavailable: the code of the
// smoothing job that could not serve them (bootstrap/tests/smoothing_job.h,
// kNoSpread .. kTargetOutOfReach), or this one; 0 when they were formed.
inline constexpr int kDensityLimitsFormed = 0;
inline constexpr int kQuantileNotBracketed = 6;

// One smoothing job on the BNUMBER replicates (consecutive doubles) of one
// quantity. The job's settings stand in run.smoothing (sample_size,
// statistic_count, Ntarget, max_degree, print_level), set by the caller.
// brackets: X(k(0.2)), X(N), X(k(0.8)), X(1) of the replicates in descending
// order X(1) >= ... >= X(N), k(p) = floor(N p + 1e-8): the starting pairs of
// the two lower and the two upper quantiles. quantiles receives q(0.025),
// q(0.05), q(0.95), q(0.975) and kDensityLimitsFormed is returned; or all
// four are kLimitsUnavailable, with a note, and the code says why: the
// smoothing job's (no spread, a target shape not positive or not fitted, a
// first stage that failed, a sample beyond the transformation's reach) or
// kQuantileNotBracketed. Never stops the run for such a sample; writes the
// smoothing's trace to the report.
// The quantiles solve G(T(s(x))) = p, T the polynomial of the stage chosen
// by BIC, s the target's standardisation and G its distribution function:
// Phi for the normal target, the regularised incomplete gamma function for
// the gamma target, the regularised incomplete beta function for the beta
// target. The notes go to the report file: "NOTE: density-based confidence
// limits unavailable, marked 1e+11", after the smoothing's own note (no
// spread, a target shape not positive or not fitted, a failed first stage,
// a sample beyond reach), or followed by ": no sign change brackets the
// quantile of probability" and the probability. The fatal checks of the
// target fit (a CITARGET outside 1..3, a negative given scale or shape)
// still stop the run.
[[nodiscard]] int density_ci_limits(RunState& run, const double* replicates, const std::array<double, 4>& brackets,
                                    std::array<double, 4>& quantiles);
