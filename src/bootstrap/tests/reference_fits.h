#pragma once
// The reference distribution of a smoothing job, fitted to the job's sample
// RawData by maximum likelihood or taken from VALPAR1-VALPAR4 where those
// were given (run.smoothing.valpar_given), and the standardisation of the
// sample that the smoothing reads (data_global_x). What is not given is
// fitted afresh for every sample and stored in VALPAR1-VALPAR4:
//   Ntarget 1 normal: location (mean), scale (standard deviation, divisor n)
//   Ntarget 2 gamma:  location, scale, shape
//   Ntarget 3 beta:   lower bound, upper bound, first and second shape
// Messages go to the report file; a fatal check writes its message and
// throws FatalStop.
#include "util/matrix.h"

struct RunState;

namespace bootstrap {

inline constexpr int kTargetFitted = 0;
inline constexpr int kTargetNotFitted = 1;  // no bracket of the gamma shape's likelihood maximum

// The mean of x, and the sum of the squared deviations of x from m.
double mean_of(const Vector& x);
double sum_of_squares_about(const Vector& x, double m);

// RawData := row k of TotalRawData (sample_size values), then the fit and,
// when it returns kTargetFitted, the standardisation; returns the fit's code.
[[nodiscard]] int prepare_statistic_sample(RunState& run, int k);

// Fits the target chosen by Ntarget to RawData; data_global_x holds a copy of
// RawData, or, after a gamma fit of the scale or shape, the sample less the
// location. With print_level 20 the parameters are printed. Returns
// kTargetFitted, or kTargetNotFitted when the gamma shape's profile
// likelihood yields no bracket of its maximum (a sample too narrow for the
// fixed offset of the location); the scale and shape are then left as they
// were and nothing is printed. An Ntarget other than 1..3 writes its value
// and "Is not a valid Ntarget choice." to the console and stops the run; so
// does a negative given gamma scale or shape, or a negative given beta
// shape, with its message in the report.
[[nodiscard]] int fit_reference_distribution(RunState& run);

// data_global_x := (RawData - VALPAR1) / VALPAR2 for the normal and gamma
// targets, (RawData - VALPAR1) / (VALPAR2 - VALPAR1) for the beta target,
// each through the reciprocal formed once; left alone for other targets.
void standardize_sample(RunState& run);

// x: the sample, shifted by the location where the scale or shape is fitted.
// The location defaults to (and a given location above the smallest value is
// replaced, with a warning, by) the smallest value less 0.001. A fitted
// scale and shape come from the profile likelihood in the shape (the scale
// at mean/shape); a fitted shape ignores a given scale. Returns
// kTargetFitted, or kTargetNotFitted when that likelihood yields no bracket
// or the sample less the location has no spread left (its values all round
// to one number, as for a given location far below them); what was to be
// fitted is then left as it was.
[[nodiscard]] int fit_gamma_target(RunState& run, Vector& x, double& location, double& scale, double& shape);

// Bounds: the smallest value less 1e-4 and the largest plus 1e-4 by default
// and in place of a given bound that does not enclose the sample (with a
// warning). Unless both shapes are given, both are fitted to the values of x
// themselves (not rescaled by the bounds).
void fit_beta_target(RunState& run, Vector& x, double& lower, double& upper, double& shape1, double& shape2);

// The gamma negative log-likelihood at the profile scale m/alpha, less the
// constant S = sum of safe_log(x), for the shifted sample x (m its mean,
// recomputed at every call); 1e99 for alpha <= 0. And its derivative in
// alpha (no test on alpha).
double gamma_profile_negloglik(const Vector& x, double S, double alpha);
double gamma_profile_derivative(const Vector& x, double S, double alpha);

}  // namespace bootstrap
