#include "bootstrap/tests/density_ci_limits.h"

#include <ostream>
#include <string>

#include "bootstrap/tests/normal_distribution.h"
#include "bootstrap/tests/root_finding.h"
#include "bootstrap/tests/smoothing_job.h"
#include "bootstrap/tests/smoothing_model.h"
#include "bootstrap/tests/special_functions.h"
#include "bootstrap/tests/transformation_products.h"
#include "run/run_state.h"
#include "util/fortran_format.h"

namespace {

constexpr double kRootTolerance = 1e-5;
constexpr std::array<double, 4> kProbabilities{0.025, 0.05, 0.95, 0.975};

std::array<double, 4> unavailable() {
  return {kLimitsUnavailable, kLimitsUnavailable, kLimitsUnavailable, kLimitsUnavailable};
}

// The distribution function of the smoothed distribution less the
// probability sought: target_probability - G(T(s(x))), with T the chosen
// polynomial (MonoCoeff, degree mono_degree), s the target's
// standardisation and G the target's distribution function: Phi for the
// normal, the regularised incomplete gamma function P(alpha, .) for the
// gamma, the regularised incomplete beta function I(a, b) for the beta.
struct SmoothedDistribution {
  Vector MonoCoeff;
  int mono_degree = 1;
  double target_probability = 0.0;
  SmoothingControl target;

  double smoothed_cdf_gap(double x) const {
    const double u = bootstrap::horner(mono_degree + 1, [this](int c) { return MonoCoeff(c); }, standardized(x));
    return target_probability - distribution_function(u);
  }

  double standardized(double x) const {
    if (target.Ntarget == kBetaTarget) return (x - target.VALPAR1) / (target.VALPAR2 - target.VALPAR1);
    return (x - target.VALPAR1) / target.VALPAR2;
  }

  double distribution_function(double u) const {
    switch (target.Ntarget) {
      case kGammaTarget:
        return bootstrap::regularized_gamma_lower(target.VALPAR3, u);
      case kBetaTarget:
        return bootstrap::regularized_beta(target.VALPAR3, target.VALPAR4, u);
      default:
        return bootstrap::normal_tail_area(u, false);
    }
  }
};

// The polynomial of stage bic_choice (counted from 0) from the store, where
// stage K + 1 holds 2K + 2 coefficients from position K(K + 1) + 1 on.
SmoothedDistribution chosen_distribution(const RunState& run) {
  const SmoothingResults& results = run.smoothing_results;
  const int K = results.bic_choice;
  SmoothedDistribution s;
  s.mono_degree = 2 * K + 1;
  s.MonoCoeff.assign(2 * K + 2, 0.0);
  for (int c = 1; c <= 2 * K + 2; ++c) s.MonoCoeff(c) = results.ndpcoef_global_store(K * (K + 1) + c);
  s.target = run.smoothing;
  return s;
}

}  // namespace

int density_ci_limits(RunState& run, const double* replicates, const std::array<double, 4>& brackets,
                      std::array<double, 4>& quantiles) {
  std::ostream& report = run.report_unit();
  SmoothingResults& results = run.smoothing_results;
  const int n = run.smoothing.sample_size;
  results.RawData.assign(n, 0.0);
  for (int i = 1; i <= n; ++i) results.RawData(i) = replicates[i - 1];
  const int job = bootstrap::run_smoothing_job(run);
  if (job != bootstrap::kSmoothingDone) {
    write_free(report, {"NOTE: density-based confidence limits unavailable, marked " +
                        free_format_number(kLimitsUnavailable)});
    quantiles = unavailable();
    return job;
  }

  SmoothedDistribution smoothed = chosen_distribution(run);
  const bootstrap::RealFunction gap = [&smoothed](double x) { return smoothed.smoothed_cdf_gap(x); };
  std::array<double, 4> limits{};
  for (int q = 0; q < 4; ++q) {
    smoothed.target_probability = kProbabilities[q];
    // Each quantile starts again from the pair the order statistics gave.
    const bool lower = q < 2;
    double x1 = lower ? brackets[0] : brackets[2];
    double x2 = lower ? brackets[1] : brackets[3];
    bool success = false;
    bootstrap::zbrac(gap, x1, x2, success, report);
    if (bootstrap::ZBRENT(gap, x1, x2, kRootTolerance, limits[q], report, run.console()) != bootstrap::kRootFound) {
      write_free(report, {"NOTE: density-based confidence limits unavailable, marked " +
                          free_format_number(kLimitsUnavailable) +
                          ": no sign change brackets the quantile of probability " +
                          free_format_number(kProbabilities[q])});
      quantiles = unavailable();
      return kQuantileNotBracketed;
    }
  }
  quantiles = limits;
  return kDensityLimitsFormed;
}
