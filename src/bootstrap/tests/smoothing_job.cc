#include "bootstrap/tests/smoothing_job.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "bootstrap/tests/mnrs2.h"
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

// Mean and standard deviation of the standard target.
struct TargetMoments {
  double mean = 0.0, sd = 1.0;
};
TargetMoments target_moments(const SmoothingControl& target) {
  if (target.Ntarget == kGammaTarget) return {target.VALPAR3, std::sqrt(target.VALPAR3)};
  if (target.Ntarget == kBetaTarget) {
    // a b / ((a + b)^2 (a + b + 1)), in a form whose parts do not overflow.
    const double a = target.VALPAR3, b = target.VALPAR4;
    const double p = a / (a + b);
    return {p, std::sqrt(p * (b / (a + b)) / (a + b + 1.0))};
  }
  return {};
}

// sqrt(sum (z - mean)^2 / n), with the values scaled by their largest
// magnitude first: a sample standardised by a tiny given scale holds values
// whose squares overflow.
double scaled_standard_deviation(const Vector& z) {
  const double m = largest_magnitude(z);
  if (m == 0.0 || !std::isfinite(m)) return m;
  Vector scaled = z;
  for (double& v : scaled) v /= m;
  return m * standard_deviation(scaled);
}

std::string number_or_not_finite(double x) { return std::isfinite(x) ? free_format_number(x) : "not finite"; }

void write_out_of_reach_note(std::ostream& report, const SmoothingControl& target, const Vector& z) {
  const TargetMoments t = target_moments(target);
  write_free(report, {"NOTE: the standardised values (mean " + number_or_not_finite(mean_of(z)) +
                      ", standard deviation " + number_or_not_finite(scaled_standard_deviation(z)) +
                      ") cannot be carried onto the target (mean " + number_or_not_finite(t.mean) +
                      ", standard deviation " + number_or_not_finite(t.sd) +
                      ") by the smoothing's transformation, which stretches by at most exp(10) = 22026 either way "
                      "and shifts by at most 10: no smoothing"});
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
  if (!linear_stage_reaches(linear_stage_onto_target(run.smoothing, run.smoothing_results.data_global_x))) {
    write_out_of_reach_note(report, run.smoothing, run.smoothing_results.data_global_x);
    return kTargetOutOfReach;
  }
  allocate_stage_arrays(run);
  smooth_reference_distribution(run);
  // The stage's own note stands in the report.
  return run.smoothing_results.fitted_stages > 0 ? kSmoothingDone : kFirstStageFailed;
}

LinearStage linear_stage_onto_target(const SmoothingControl& target, const Vector& z) {
  const TargetMoments t = target_moments(target);
  const double slope = t.sd / scaled_standard_deviation(z);
  return {t.mean - mean_of(z) * slope, std::log(slope)};
}

bool linear_stage_reaches(const LinearStage& stage) {
  return std::abs(stage.t1) <= kParameterBound && std::abs(stage.t2) <= kParameterBound;
}

std::string smoothing_job_failure(int code) {
  switch (code) {
    case kNoSpread:
      return "the values to be smoothed have no spread at the scale of their values (or are not all finite)";
    case kTargetShapeNotPositive:
      return "a shape of the target is not positive";
    case kTargetShapeNotFitted:
      return "the gamma shape of the target cannot be fitted to the values to be smoothed";
    case kFirstStageFailed:
      return "the first smoothing stage met an objective that is not finite (an infinite density at an end of the "
             "target's support; the console's \"A Bug in the program!\")";
    default:
      assert(code == kTargetOutOfReach);
      return "the values, standardised by the target, lie beyond what the smoothing can stretch (by exp(10) = "
             "22026 either way) or shift (by 10) onto it (a given VALPAR2 far from their spread, or VALPAR1 from "
             "their centre)";
  }
}

}  // namespace bootstrap
