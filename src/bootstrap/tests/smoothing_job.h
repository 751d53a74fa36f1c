#pragma once
// One smoothing job from its sample, for both clients (the density-based
// limits and the bootstrap tests): the caller sets sample_size,
// statistic_count, Ntarget, max_degree and print_level in run.smoothing and
// fills run.smoothing_results.RawData; the job fits the target, standardises
// the sample, prepares the stage arrays and smooths. The results (minima,
// stop codes, AIC and BIC, both coefficient stores, both choices) stay in
// run.smoothing_results until the next job.
struct RunState;

namespace bootstrap {

inline constexpr int kSmoothingDone = 0;
inline constexpr int kSmoothingSkipped = 1;  // a note went to the report; the results are not filled

// Returns kSmoothingDone, or kSmoothingSkipped, without fitting or smoothing,
// when the sample has no spread (all values equal), and after the fit when
// the gamma or beta target has a shape that is not positive; each writes its
// note to the report file and the run goes on. The fatal checks of the
// target fit (an Ntarget outside 1..3, a negative given scale or shape) stop
// the run as before.
[[nodiscard]] int run_smoothing_job(RunState& run);

}  // namespace bootstrap
