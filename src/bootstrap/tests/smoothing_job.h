#pragma once
// One smoothing job from its sample, for both clients (the density-based
// limits and the bootstrap tests): the caller sets sample_size,
// statistic_count, Ntarget, max_degree and print_level in run.smoothing and
// fills run.smoothing_results.RawData; the job fits the target, standardises
// the sample, prepares the stage arrays and smooths. The results (minima,
// stop codes, AIC and BIC, both coefficient stores, both choices) stay in
// run.smoothing_results until the next job.
#include <string>

#include "run/run_options.h"
#include "util/matrix.h"

struct RunState;

namespace bootstrap {

// What a job ended with; every code but kSmoothingDone leaves the results
// unfilled, after a note in the report file.
inline constexpr int kSmoothingDone = 0;
inline constexpr int kNoSpread = 1;                 // no spread at the scale of its values, or not all finite
inline constexpr int kTargetShapeNotPositive = 2;   // the gamma or beta target has a shape that is not positive
inline constexpr int kTargetShapeNotFitted = 3;     // the gamma shape's likelihood gave no bracket of its maximum
inline constexpr int kFirstStageFailed = 4;         // the first smoothing stage's objective is not finite
inline constexpr int kTargetOutOfReach = 5;         // the standardised sample lies beyond the transformation's reach

// A standard deviation of the sample (divisor n) at or below this fraction of
// max(1, the largest magnitude of its values) is no spread: what rounding
// leaves of a quantity that does not vary, such as a fixed parameter carried
// through a rescaling, or a correlation the model holds at 0.
inline constexpr double kNoSpreadFraction = 1e-10;

// Returns kSmoothingDone, or, without fitting or smoothing, kNoSpread; after
// the fit kTargetShapeNotFitted, or kTargetShapeNotPositive when the gamma or
// beta target has a shape that is not positive, or kTargetOutOfReach when
// the standardised sample cannot be carried onto the target
// (linear_stage_reaches); after the smoothing kFirstStageFailed. Each writes
// its note to the report file and the run goes on. The fatal checks of the
// target fit (an Ntarget outside 1..3, a negative given scale or shape) stop
// the run as before.
[[nodiscard]] int run_smoothing_job(RunState& run);

// Why a job that returned code (kNoSpread .. kTargetOutOfReach) left its
// sample unsmoothed, for the output file: a clause to follow "since".
std::string smoothing_job_failure(int code);

// The linear stage T(z) = t1 + exp(t2) z, from which every later stage
// starts, carries a standardised sample of mean m and standard deviation s
// onto the target's mean mu and standard deviation sigma with
// exp(t2) = sigma / s and t1 = mu - m sigma / s: for the normal target
// (mu 0, sigma 1) its maximum-likelihood fit, for the gamma (alpha,
// sqrt(alpha)) and the beta (a / (a + b) and its standard deviation) the
// match of the two moments. The stage iteration keeps t1 and t2 within
// +-10, so the linear stage stretches a sample by at most exp(10) = 22026
// either way and shifts it by at most 10; a sample that needs more is held
// at a bound, and every later stage starts there. Their factors
// (1 - a z)^2 + b z^2 stay near 1 over small standardised values, as a
// given scale far above the values' spread makes them, so they cannot make
// up the stretch. On the seeded example's quantities, those beyond these
// bounds got limits off by up to 1e5 standard errors or none at all, those
// within them limits near their percentile limits. linear_stage_reaches is
// true when t1 and t2 both lie within the bounds (never for values that are
// not finite).
struct LinearStage {
  double t1 = 0.0, t2 = 0.0;
};
LinearStage linear_stage_onto_target(const SmoothingControl& target, const Vector& z);
bool linear_stage_reaches(const LinearStage& stage);

}  // namespace bootstrap
