#include "bootstrap/tests/smoothing_job.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "bootstrap/tests/reference_fits.h"
#include "bootstrap/tests/smoothing_driver.h"
#include "bootstrap/tests/smoothing_model.h"
#include "run/run_state.h"
#include "util/fortran_format.h"

namespace bootstrap {

namespace {

// sqrt(sum (x - mean)^2 / n), as the normal target's fitted scale.
double standard_deviation(const Vector& x) { return std::sqrt(sum_of_squares_about(x, mean_of(x)) / x.size()); }

double largest_magnitude(const Vector& x) {
  double largest = 0.0;
  for (int i = 1; i <= x.size(); ++i) largest = std::max(largest, std::abs(x(i)));
  return largest;
}

// The fits add offsets of fixed size (0.001 below a gamma sample, 1e-4 around
// a beta sample), so a spread of rounding size lets their searches run away
// or divide by nothing. A spread that is not a number is none either.
bool has_spread(const Vector& x) {
  if (x.empty()) return false;
  return standard_deviation(x) > kNoSpreadFraction * std::max(1.0, largest_magnitude(x));
}

void write_no_spread_note(std::ostream& report, const Vector& x, int n) {
  const auto [low, high] = std::minmax_element(x.begin(), x.end());
  if (x.empty() || *low == *high) {
    write_free(report, {std::string("NOTE: the"), n, std::string("values to be smoothed are all equal: no smoothing")});
    return;
  }
  const double sd = standard_deviation(x);
  if (!std::isfinite(sd)) {
    write_free(report, {std::string("NOTE: the"), n, std::string("values to be smoothed are not all finite: no smoothing")});
    return;
  }
  write_free(report, {std::string("NOTE: the"), n,
                      std::string("values to be smoothed have no spread at the scale of their values (standard "
                                  "deviation"),
                      format_E(sd, 10, 3), std::string("): no smoothing")});
}

bool shapes_positive(const SmoothingControl& control) {
  if (control.Ntarget == kGammaTarget) return control.VALPAR3 > 0.0;
  if (control.Ntarget == kBetaTarget) return control.VALPAR3 > 0.0 && control.VALPAR4 > 0.0;
  return true;
}

}  // namespace

int run_smoothing_job(RunState& run) {
  std::ostream& report = run.report_unit();
  if (!has_spread(run.smoothing_results.RawData)) {
    // The fit and the standardisation would divide by a zero spread.
    write_no_spread_note(report, run.smoothing_results.RawData, run.smoothing.sample_size);
    return kNoSpread;
  }
  if (fit_reference_distribution(run) != kTargetFitted) {
    write_free(report, {std::string("NOTE: the gamma shape of the target cannot be fitted (its likelihood gives no "
                                    "bracket of a maximum): no smoothing")});
    return kTargetShapeNotFitted;
  }
  standardize_sample(run);
  if (!shapes_positive(run.smoothing)) {
    std::vector<FormatItem> note{std::string("NOTE: a shape of the target is not positive:"), run.smoothing.VALPAR3};
    if (run.smoothing.Ntarget == kBetaTarget) note.emplace_back(run.smoothing.VALPAR4);
    note.emplace_back(std::string("; no smoothing"));
    write_free(report, note);
    return kTargetShapeNotPositive;
  }
  allocate_stage_arrays(run);
  smooth_reference_distribution(run);
  // The stage's own note stands in the report.
  return run.smoothing_results.fitted_stages > 0 ? kSmoothingDone : kFirstStageFailed;
}

std::string smoothing_job_failure(int code) {
  switch (code) {
    case kNoSpread:
      return "the values to be smoothed have no spread at the scale of their values (or are not all finite)";
    case kTargetShapeNotPositive:
      return "a shape of the target is not positive";
    case kTargetShapeNotFitted:
      return "the gamma shape of the target cannot be fitted to the values to be smoothed";
    default:
      assert(code == kFirstStageFailed);
      return "the first smoothing stage met an objective that is not finite (an infinite density at an end of the "
             "target's support; the console's \"A Bug in the program!\")";
  }
}

}  // namespace bootstrap
