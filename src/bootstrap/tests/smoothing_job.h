#pragma once
// One smoothing job from its sample, for both clients (the density-based
// limits and the bootstrap tests): the caller sets sample_size,
// statistic_count, Ntarget, max_degree and print_level in run.smoothing and
// fills run.smoothing_results.RawData; the job fits the target, standardises
// the sample, prepares the stage arrays and smooths. The results (minima,
// stop codes, AIC and BIC, both coefficient stores, both choices) stay in
// run.smoothing_results until the next job.
#include <string>

struct RunState;

namespace bootstrap {

// What a job ended with; every code but kSmoothingDone leaves the results
// unfilled, after a note in the report file.
inline constexpr int kSmoothingDone = 0;
inline constexpr int kNoSpread = 1;                 // no spread at the scale of its values, or not all finite
inline constexpr int kTargetShapeNotPositive = 2;   // the gamma or beta target has a shape that is not positive
inline constexpr int kTargetShapeNotFitted = 3;     // the gamma shape's likelihood gave no bracket of its maximum
inline constexpr int kFirstStageFailed = 4;         // the first smoothing stage's objective is not finite

// A standard deviation of the sample (divisor n) at or below this fraction of
// max(1, the largest magnitude of its values) is no spread: what rounding
// leaves of a quantity that does not vary, such as a fixed parameter carried
// through a rescaling, or a correlation the model holds at 0.
inline constexpr double kNoSpreadFraction = 1e-10;

// Returns kSmoothingDone, or, without fitting or smoothing, kNoSpread; after
// the fit kTargetShapeNotFitted, or kTargetShapeNotPositive when the gamma or
// beta target has a shape that is not positive; after the smoothing
// kFirstStageFailed. Each writes
// its note to the report file and the run goes on. The fatal checks of the
// target fit (an Ntarget outside 1..3, a negative given scale or shape) stop
// the run as before.
[[nodiscard]] int run_smoothing_job(RunState& run);

// Why a job that returned code (kNoSpread .. kFirstStageFailed) left its
// sample unsmoothed, for the output file: a clause to follow "since".
std::string smoothing_job_failure(int code);

}  // namespace bootstrap
