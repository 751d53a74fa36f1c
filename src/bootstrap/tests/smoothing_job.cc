#include "bootstrap/tests/smoothing_job.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bootstrap/tests/reference_fits.h"
#include "bootstrap/tests/smoothing_driver.h"
#include "bootstrap/tests/smoothing_model.h"
#include "run/run_state.h"
#include "util/fortran_format.h"

namespace bootstrap {

namespace {

bool has_spread(const Vector& x) {
  if (x.empty()) return false;
  const auto [low, high] = std::minmax_element(x.begin(), x.end());
  return *low != *high;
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
    write_free(report, {std::string("NOTE: the"), run.smoothing.sample_size,
                        std::string("values to be smoothed are all equal: no smoothing")});
    return kSmoothingSkipped;
  }
  fit_reference_distribution(run);
  standardize_sample(run);
  if (!shapes_positive(run.smoothing)) {
    std::vector<FormatItem> note{std::string("NOTE: a shape of the target is not positive:"), run.smoothing.VALPAR3};
    if (run.smoothing.Ntarget == kBetaTarget) note.emplace_back(run.smoothing.VALPAR4);
    note.emplace_back(std::string("; no smoothing"));
    write_free(report, note);
    return kSmoothingSkipped;
  }
  allocate_stage_arrays(run);
  smooth_reference_distribution(run);
  return kSmoothingDone;
}

}  // namespace bootstrap
