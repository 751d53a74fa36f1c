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

}  // namespace
