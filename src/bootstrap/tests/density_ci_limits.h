#pragma once
// Density-based confidence limits of one reported quantity: quantiles of a
// smooth distribution fitted to its bootstrap replicates (the reference
// distribution of CITARGET, transformed by the monotone polynomial that the
// smoothing chooses by BIC) instead of order statistics.
#include <array>

struct RunState;

// Limits that cannot be formed are marked by this value in both places.
inline constexpr double kLimitsUnavailable = 1e11;

// One smoothing job on the BNUMBER replicates (consecutive doubles) of one
// quantity. The job's settings stand in run.smoothing (sample_size,
// statistic_count, Ntarget, max_degree, print_level), set by the caller.
// brackets: X(k(0.2)), X(N), X(k(0.8)), X(1) of the replicates in descending
// order X(1) >= ... >= X(N), k(p) = floor(N p + 1e-8): the starting pairs of
// the two lower and the two upper quantiles. Returns q(0.025), q(0.05),
// q(0.95), q(0.975); all four are kLimitsUnavailable, with a note, when the
// replicates have no spread or a quantile cannot be bracketed. Never stops
// the run for such a sample; writes the smoothing's trace to the report.
std::array<double, 4> density_ci_limits(RunState& run, const double* replicates, const std::array<double, 4>& brackets);
