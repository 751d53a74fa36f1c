// Density-based limits on a RunState: quantiles of the smoothed
// distribution against the population quantiles, the fitted normal quantiles
// and the sample quantiles, with the sampling errors of a quantile
// (tests/fixtures/bootstrap/tests/make_smoothing_references.py); and the
// "limits unavailable" of a sample without spread, of a target that cannot
// be used and of a quantile that cannot be bracketed, after which the run
// goes on.
#include "bootstrap/tests/density_ci_limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <string>

#include "bootstrap/tests/smoothing_job.h"
#include "smoothing_test_support.h"

namespace {

constexpr double kProbabilities[] = {0.025, 0.05, 0.95, 0.975};

// X(k(0.2)), X(N), X(k(0.8)), X(1) of the replicates in descending order,
// k(p) = floor(N p + 1e-8).
std::array<double, 4> brackets_of(std::vector<double> x) {
  std::sort(x.begin(), x.end(), std::greater<double>());
  const int N = static_cast<int>(x.size());
  const auto X = [&x](int k) { return x[static_cast<std::size_t>(k - 1)]; };
  const auto k = [N](double p) { return static_cast<int>(std::floor(N * p + 1e-8)); };
  return {X(k(0.2)), X(N), X(k(0.8)), X(1)};
}

// The limits of the replicates, and the code that came with them.
std::array<double, 4> limits_of(SmoothingRun& job, const std::vector<double>& replicates, int* code = nullptr) {
  std::array<double, 4> limits{};
  const int status = density_ci_limits(job.run, replicates.data(), brackets_of(replicates), limits);
  if (code != nullptr) {
    *code = status;
  } else {
    EXPECT_EQ(status, kDensityLimitsFormed);
  }
  return limits;
}

TEST(DensityCiLimits, NormalReplicatesGiveTheFittedNormalQuantiles) {
  for (int order : {5, 7}) {
    SCOPED_TRACE(order);
    SmoothingRun job(references::normal_replicates, 1, order);
    const std::array<double, 4> limits = limits_of(job, references::normal_replicates);
    for (int q = 0; q < 4; ++q) {
      SCOPED_TRACE(kProbabilities[q]);
      const std::size_t i = static_cast<std::size_t>(q);
      EXPECT_NEAR(limits[i], references::normal_population_quantiles[i], 3.0 * references::normal_quantile_errors[i]);
    }
    // BIC keeps T(z) = z for these replicates: the limits are the quantiles
    // of the fitted normal, to the root's tolerance.
    ASSERT_EQ(job.run.smoothing_results.bic_choice, 0);
    for (int q = 0; q < 4; ++q) {
      const std::size_t i = static_cast<std::size_t>(q);
      EXPECT_NEAR(limits[i], references::normal_fitted_quantiles[i], 1e-5 * job.run.smoothing.VALPAR2 + 1e-6);
    }
    EXPECT_EQ(job.report.str().find("NOTE"), std::string::npos);
  }
}

TEST(DensityCiLimits, SkewedReplicatesGiveLimitsCloseToTheirSampleQuantiles) {
  struct Case {
    const char* what;
    int target, order;
    const std::vector<double>& replicates;
    const std::vector<double>& sample_quantiles;
    const std::vector<double>& errors;
  };
  const Case cases[] = {
      {"gamma replicates, normal target", 1, 5, references::gamma_replicates, references::gamma_sample_quantiles,
       references::gamma_quantile_errors},
      {"gamma replicates, normal target, degree 7", 1, 7, references::gamma_replicates,
       references::gamma_sample_quantiles, references::gamma_quantile_errors},
      {"gamma replicates, gamma target", 2, 5, references::gamma_replicates, references::gamma_sample_quantiles,
       references::gamma_quantile_errors},
      {"beta replicates, beta target", 3, 5, references::beta_sample, references::beta_sample_quantiles,
       references::beta_quantile_errors},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmoothingRun job(c.replicates, c.target, c.order);
    const std::array<double, 4> limits = limits_of(job, c.replicates);
    for (int q = 0; q < 4; ++q) {
      SCOPED_TRACE(kProbabilities[q]);
      const std::size_t i = static_cast<std::size_t>(q);
      EXPECT_NEAR(limits[i], c.sample_quantiles[i], 2.0 * c.errors[i]);
    }
    EXPECT_LT(limits[0], limits[1]);
    EXPECT_LT(limits[1], limits[2]);
    EXPECT_LT(limits[2], limits[3]);
  }
  // The normal target bends to the skewness: its limits are not those of a
  // fitted normal, whose lower 2.5% quantile lies below 0 here.
  SmoothingRun job(references::gamma_replicates, 1, 5);
  const std::array<double, 4> limits = limits_of(job, references::gamma_replicates);
  EXPECT_GT(job.run.smoothing_results.bic_choice, 0);
  EXPECT_GT(limits[0], 0.0);
  EXPECT_LT(job.run.smoothing.VALPAR1 - 1.959964 * job.run.smoothing.VALPAR2, 0.0);
}

TEST(DensityCiLimits, ConstantQuantityIsUnavailableWithANoteAndTheRunGoesOn) {
  const std::vector<double> constant(50, 0.75);
  SmoothingRun job(constant, 1, 5);
  std::array<double, 4> limits{};
  int code = kDensityLimitsFormed;
  ASSERT_NO_THROW(limits = limits_of(job, constant, &code));
  EXPECT_EQ(code, bootstrap::kNoSpread);
  for (double l : limits) EXPECT_EQ(l, kLimitsUnavailable);
  const std::vector<std::string> lines = lines_of(job.report.str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " NOTE: the 50 values to be smoothed are all equal: no smoothing");
  EXPECT_EQ(lines[1], " NOTE: density-based confidence limits unavailable, marked 1e+11");

  // The next quantity is served as usual.
  job.run.smoothing.sample_size = static_cast<int>(references::normal_replicates.size());
  const std::array<double, 4> next = limits_of(job, references::normal_replicates);
  EXPECT_NEAR(next[0], references::normal_fitted_quantiles[0], 1e-5);
}

TEST(DensityCiLimits, QuantityWithoutSpreadAtTheScaleOfItsValuesIsUnavailable) {
  // A standard deviation at or below 1e-10 max(1, largest |x|) is rounding.
  const auto grid = [](double base, double step) {
    std::vector<double> x;
    for (int k = 0; k < 20; ++k) x.push_back(base + k * step);
    return x;
  };
  struct Case {
    const char* what;
    std::vector<double> replicates;
    int target;
    int code;
    const char* note = " NOTE: the 20 values to be smoothed have no spread at the scale of their values "
                       "(standard deviation ";
  };
  std::vector<double> not_finite = grid(0.3, 0.01);
  not_finite[4] = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"a covariance held at 0 by the model, gamma target of given scale", seeded_replicates::zero_covariance,
       kGammaTarget, bootstrap::kNoSpread},
      {"a fixed loading carried through rescaling", grid(0.7, 1e-16), kNormalTarget, bootstrap::kNoSpread},
      {"large values with a spread of rounding size", grid(1e6, 1e-7), kNormalTarget, bootstrap::kNoSpread},
      {"sd 5.8e-11 about 0", grid(0.0, 1e-11), kNormalTarget, bootstrap::kNoSpread},
      {"sd 5.8e-10 about 0", grid(0.0, 1e-10), kNormalTarget, kDensityLimitsFormed},
      {"a value that is not a number", not_finite, kNormalTarget, bootstrap::kNoSpread,
       " NOTE: the 20 values to be smoothed are not all finite: no smoothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmoothingRun job(c.replicates, c.target, 5);
    job.run.smoothing.valpar_given = {0, 1, 0, 0};
    job.run.smoothing.VALPAR2 = 1.0;  // read by the gamma target only
    int code = -1;
    const std::array<double, 4> limits = limits_of(job, c.replicates, &code);
    EXPECT_EQ(code, c.code);
    const std::vector<std::string> lines = lines_of(job.report.str());
    if (c.code == kDensityLimitsFormed) {
      // Quantiles of a smooth distribution, to the root's absolute tolerance.
      EXPECT_GT(limits[0], c.replicates.front() - 1e-5);
      EXPECT_LT(limits[0], limits[1]);
      EXPECT_LT(limits[1], limits[2]);
      EXPECT_LT(limits[2], limits[3]);
      EXPECT_LT(limits[3], c.replicates.back() + 1e-5);
      EXPECT_EQ(job.report.str().find("NOTE"), std::string::npos);
      continue;
    }
    for (double l : limits) EXPECT_EQ(l, kLimitsUnavailable);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind(c.note, 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 14), ": no smoothing");
    EXPECT_EQ(lines[1], " NOTE: density-based confidence limits unavailable, marked 1e+11");
  }
}

TEST(DensityCiLimits, QuantileThatCannotBeBracketedIsUnavailableWithANote) {
  // Both pairs of zero width at the median: no widening separates them.
  SmoothingRun job(references::normal_replicates, 1, 3);
  const double m = 0.4;
  std::array<double, 4> limits{};
  int code = kDensityLimitsFormed;
  ASSERT_NO_THROW(code = density_ci_limits(job.run, references::normal_replicates.data(), {m, m, m, m}, limits));
  EXPECT_EQ(code, kQuantileNotBracketed);
  for (double l : limits) EXPECT_EQ(l, kLimitsUnavailable);
  const std::string report = job.report.str();
  EXPECT_NE(report.find(" you have to guess an initial range in zbrac\n"), std::string::npos);
  EXPECT_NE(report.find(" NOTE: density-based confidence limits unavailable, marked 1e+11: no sign change "
                        "brackets the quantile of probability 0.025\n"),
            std::string::npos);
  EXPECT_EQ(job.console.str().substr(job.console.str().size() - 56),
            " The roots must be bracketed by the two starting values\n");
}

TEST(DensityCiLimits, TargetWithoutPositiveShapesIsUnavailableWithANote) {
  // Both beta shapes given, one of them 0: accepted by the fit, but no
  // density to smooth with.
  SmoothingRun job(references::beta_sample, 3, 5);
  job.run.smoothing.valpar_given = {0, 0, 1, 1};
  job.run.smoothing.VALPAR3 = 0.0;
  job.run.smoothing.VALPAR4 = 2.0;
  std::array<double, 4> limits{};
  int code = kDensityLimitsFormed;
  ASSERT_NO_THROW(limits = limits_of(job, references::beta_sample, &code));
  EXPECT_EQ(code, bootstrap::kTargetShapeNotPositive);
  for (double l : limits) EXPECT_EQ(l, kLimitsUnavailable);
  const std::vector<std::string> lines = lines_of(job.report.str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " NOTE: a shape of the target is not positive: 0 2 ; no smoothing");
}

// The linear stage T(z) = t1 + exp(t2) z that carries a standardised sample
// onto its target: exp(t2) = sigma / sd(z), t1 = mu - mean(z) sigma / sd(z),
// worked by hand; both within +-10 or the sample is out of reach.
TEST(LinearStageOntoTarget, SlopeAndShiftAgainstTheBoundsOfTen) {
  struct Case {
    const char* what;
    int Ntarget;
    double shape1, shape2;
    std::vector<double> z;
    double t1, t2;
    bool reaches;
  };
  const double e10 = std::exp(10.0);
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"normal, the standard sample", kNormalTarget, 0, 0, {-1.0, 1.0}, 0.0, 0.0, true},
      {"normal, sd just above exp(-10)", kNormalTarget, 0, 0, {-1.000001 / e10, 1.000001 / e10}, 0.0,
       10.0 - std::log(1.000001), true},
      {"normal, sd just below exp(-10)", kNormalTarget, 0, 0, {-0.999999 / e10, 0.999999 / e10}, 0.0,
       10.0 - std::log(0.999999), false},
      {"normal, sd just below exp(10)", kNormalTarget, 0, 0, {-0.999999 * e10, 0.999999 * e10}, 0.0,
       -10.0 - std::log(0.999999), true},
      {"normal, sd just above exp(10)", kNormalTarget, 0, 0, {-1.000001 * e10, 1.000001 * e10}, 0.0,
       -10.0 - std::log(1.000001), false},
      {"normal, mean 9.999 sds off", kNormalTarget, 0, 0, {8.999, 10.999}, -9.999, 0.0, true},
      {"normal, mean 10.001 sds off", kNormalTarget, 0, 0, {9.001, 11.001}, -10.001, 0.0, false},
      {"gamma of shape 4 (mean 4, sd 2)", kGammaTarget, 4.0, 0, {3.0, 5.0}, 4.0 - 8.0, std::log(2.0), true},
      {"beta of shapes 2, 2 (mean 1/2, sd 1/sqrt(20))", kBetaTarget, 2.0, 2.0, {0.25, 0.75},
       0.5 - 0.5 * std::sqrt(0.05) / 0.25, std::log(std::sqrt(0.05) / 0.25), true},
      {"values of 1e300: their squares overflow", kNormalTarget, 0, 0, {1e300, 3e300}, -2.0, -std::log(1e300),
       false},
      {"a value that is not finite", kNormalTarget, 0, 0, {inf, 1.0}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmoothingControl target;
    target.Ntarget = c.Ntarget;
    target.VALPAR3 = c.shape1;
    target.VALPAR4 = c.shape2;
    const bootstrap::LinearStage stage = bootstrap::linear_stage_onto_target(target, to_vector(c.z));
    EXPECT_EQ(bootstrap::linear_stage_reaches(stage), c.reaches);
    if (!std::isfinite(c.z[0])) continue;
    EXPECT_NEAR(stage.t1, c.t1, 1e-12 * std::max(1.0, std::abs(c.t1)));
    EXPECT_NEAR(stage.t2, c.t2, 1e-12 * std::max(1.0, std::abs(c.t2)));
  }
}

TEST(DensityCiLimits, TargetBeyondTheTransformationsReachIsUnavailableWithANote) {
  // A given scale or location so far from the replicates' own that the
  // transformation, bounded at exp(+-10) in slope and +-10 in shift, could
  // only be held at its bound: the limits were once such a bound's (+-58,800
  // about a loading of 0.76 for a normal SD of 30000).
  const double mean = 0.3963582787769421, sd = 0.09738345543022668;  // of normal_replicates
  const double e10 = std::exp(10.0);
  struct Case {
    const char* what;
    const std::vector<double>& replicates;
    int target;
    std::array<int, 4> given;
    double VALPAR1, VALPAR2;
    int code;
  };
  const Case cases[] = {
      {"a normal SD 1.01 exp(10) times theirs", references::normal_replicates, kNormalTarget, {1, 1, 0, 0}, mean,
       1.01 * e10 * sd, bootstrap::kTargetOutOfReach},
      {"a normal SD 0.99 exp(10) times theirs", references::normal_replicates, kNormalTarget, {1, 1, 0, 0}, mean,
       0.99 * e10 * sd, kDensityLimitsFormed},
      {"a normal mean 10.5 of their SDs below theirs", references::normal_replicates, kNormalTarget, {1, 1, 0, 0},
       mean - 10.5 * sd, sd, bootstrap::kTargetOutOfReach},
      {"a normal mean 9.5 of their SDs below theirs", references::normal_replicates, kNormalTarget, {1, 1, 0, 0},
       mean - 9.5 * sd, sd, kDensityLimitsFormed},
      {"a gamma scale of 1e6", references::gamma_sample, kGammaTarget, {0, 1, 0, 0}, 0.0, 1e6,
       bootstrap::kTargetOutOfReach},
      {"a beta upper bound of 1e308", references::beta_sample, kBetaTarget, {0, 1, 0, 0}, 0.0, 1e308,
       bootstrap::kTargetOutOfReach},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmoothingRun job(c.replicates, c.target, 5);
    job.run.smoothing.valpar_given = c.given;
    job.run.smoothing.VALPAR1 = c.VALPAR1;
    job.run.smoothing.VALPAR2 = c.VALPAR2;
    int code = -1;
    const std::array<double, 4> limits = limits_of(job, c.replicates, &code);
    EXPECT_EQ(code, c.code);
    const std::string report = job.report.str();
    EXPECT_FALSE(std::regex_search(report, std::regex("\\b(Inf|Infinity|inf|NaN|nan)\\b")));
    if (c.code == kDensityLimitsFormed) {
      // Within the bounds the smoothing finds the replicates' own normal.
      for (int q = 0; q < 4; ++q)
        EXPECT_NEAR(limits[static_cast<std::size_t>(q)], references::normal_fitted_quantiles[static_cast<std::size_t>(q)],
                    0.05 * sd);
      continue;
    }
    for (double l : limits) EXPECT_EQ(l, kLimitsUnavailable);
    const std::vector<std::string> lines = lines_of(report);
    ASSERT_EQ(lines.size(), 2u) << report;
    EXPECT_EQ(lines[0].rfind(" NOTE: the standardised values (mean ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(") cannot be carried onto the target (mean "), std::string::npos);
    const std::string tail =
        ") by the smoothing's transformation, which stretches by at most exp(10) = 22026 either way and shifts by at "
        "most 10: no smoothing";
    ASSERT_GT(lines[0].size(), tail.size());
    EXPECT_EQ(lines[0].substr(lines[0].size() - tail.size()), tail);
    EXPECT_EQ(lines[1], " NOTE: density-based confidence limits unavailable, marked 1e+11");
  }
}

}  // namespace
