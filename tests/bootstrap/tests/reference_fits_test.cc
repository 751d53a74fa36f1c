// The reference fits: normal and gamma maximum likelihood against scipy's
// roots of the likelihood equations (generator:
// tests/fixtures/bootstrap/tests/make_smoothing_references.py), the rules
// for given parameters, the warnings and stops, and the standardisation.
#include "bootstrap/tests/reference_fits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "smoothing_test_support.h"
#include "util/fatal_stop.h"

namespace {

using namespace bootstrap;

double mean_of(const Vector& x) {
  double s = 0.0;
  for (int i = 1; i <= x.size(); ++i) s += x(i);
  return s / x.size();
}

double mean_square_of(const Vector& x) {
  double s = 0.0;
  for (int i = 1; i <= x.size(); ++i) s += x(i) * x(i);
  return s / x.size();
}

// Maximum likelihood divides the sum of squares by n, not n - 1. The standardised sample shows the
// difference: its mean square is 1 with divisor n and would be (n - 1)/n with the other, 0.9 for
// ten values.
TEST(FitReferenceDistribution, NormalIsTheMeanAndTheSdWithDivisorN) {
  SmoothingRun job(references::normal_sample, 1, 5);
  ASSERT_EQ(fit_reference_distribution(job.run), kTargetFitted);
  EXPECT_NEAR(job.run.smoothing.VALPAR1, references::normal_mean, 1e-13);
  EXPECT_NEAR(job.run.smoothing.VALPAR2, references::normal_sd, 1e-13);
  standardize_sample(job.run);
  const Vector& z = job.run.smoothing_results.data_global_x;
  EXPECT_NEAR(mean_of(z), 0.0, 1e-14);
  EXPECT_NEAR(mean_square_of(z), 1.0, 1e-14);
  EXPECT_EQ(job.report.str(), "");
}

TEST(FitReferenceDistribution, GammaShapeOfASampleTooNarrowForTheLocationOffsetIsNotFitted) {
  // Replicates of rounding size sit 0.001 above the location: m^2/SS is about
  // 1e22, and with the scale given the shape search starts from m^2/SS and
  // m^2/SS + 0.3, one double, which once kept the bracketing going for good.
  SmoothingRun job(seeded_replicates::zero_covariance, kGammaTarget, 5);
  // The four flags stand in the order of VALPAR1 to VALPAR4, 1 marking a value as given: here the
  // scale alone.
  job.run.smoothing.valpar_given = {0, 1, 0, 0};
  job.run.smoothing.VALPAR2 = 1.0;
  // Not flagged as given, so 7.0 is a marker: a fit that ends with kTargetNotFitted must leave the
  // shape as it found it, with no half-found value.
  job.run.smoothing.VALPAR3 = 7.0;
  EXPECT_EQ(fit_reference_distribution(job.run), kTargetNotFitted);
  EXPECT_EQ(job.run.smoothing.VALPAR2, 1.0);
  EXPECT_EQ(job.run.smoothing.VALPAR3, 7.0);
  EXPECT_EQ(job.report.str(), "");
}

// The normal target takes given values only as a pair. With one flag set both parameters are
// estimated and the given 100.0 is lost; with both set nothing is estimated, and the return is
// still kTargetFitted.
TEST(FitReferenceDistribution, NormalOverwritesALoneGivenValueAndKeepsAGivenPair) {
  SmoothingRun one(references::normal_sample, 1, 5);
  one.run.smoothing.valpar_given = {1, 0, 0, 0};
  one.run.smoothing.VALPAR1 = 100.0;
  ASSERT_EQ(fit_reference_distribution(one.run), kTargetFitted);
  EXPECT_NEAR(one.run.smoothing.VALPAR1, references::normal_mean, 1e-13);
  EXPECT_NEAR(one.run.smoothing.VALPAR2, references::normal_sd, 1e-13);

  SmoothingRun both(references::normal_sample, 1, 5);
  both.run.smoothing.valpar_given = {1, 1, 0, 0};
  both.run.smoothing.VALPAR1 = 2.5;
  both.run.smoothing.VALPAR2 = 4.0;
  ASSERT_EQ(fit_reference_distribution(both.run), kTargetFitted);
  standardize_sample(both.run);
  EXPECT_EQ(both.run.smoothing.VALPAR1, 2.5);
  EXPECT_EQ(both.run.smoothing.VALPAR2, 4.0);
  // data_global_x counts from 1 and the fixture vector from 0, so element 7 pairs with index 6.
  EXPECT_EQ(both.run.smoothing_results.data_global_x(7), (references::normal_sample[6] - 2.5) * (1.0 / 4.0));
}

TEST(FitReferenceDistribution, GammaAgreesWithTheLikelihoodEquation) {
  struct Case {
    const char* what;
    const std::vector<double>& sample;
    double location, scale, shape;
  };
  const Case cases[] = {
      {"shape 2.5, shifted by 4", references::gamma_sample, references::gamma_location, references::gamma_scale,
       references::gamma_shape},
      {"shape 0.8", references::skewed_gamma_sample, references::skewed_gamma_location,
       references::skewed_gamma_scale, references::skewed_gamma_shape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmoothingRun job(c.sample, 2, 5);
    ASSERT_EQ(fit_reference_distribution(job.run), kTargetFitted);
    EXPECT_EQ(job.run.smoothing.VALPAR1, c.location);
    EXPECT_NEAR(job.run.smoothing.VALPAR2, c.scale, 1e-6 * c.scale);
    EXPECT_NEAR(job.run.smoothing.VALPAR3, c.shape, 1e-6 * c.shape);
    // Fitted here, data_global_x holds the shifted sample until standardised.
    EXPECT_EQ(job.run.smoothing_results.data_global_x(3), c.sample[2] - c.location);
    standardize_sample(job.run);
    // The fitted scale is mean/shape, so dividing the shifted values by it leaves a sample whose
    // mean is the shape: a shifted mean of 10 with scale 4 would give 10/4 = 2.5.
    EXPECT_NEAR(mean_of(job.run.smoothing_results.data_global_x), job.run.smoothing.VALPAR3, 1e-9);
    EXPECT_EQ(job.console.str(), "");
  }
}

// The given 7.0 stays in VALPAR2 but does not enter the shape, so the expected shape is that of
// the free fit above. VALPAR2 times VALPAR3 therefore need not equal the shifted mean here.
TEST(FitReferenceDistribution, GammaWithAGivenScaleFitsTheShapeOfTheProfileAlone) {
  SmoothingRun job(references::gamma_sample, 2, 5);
  job.run.smoothing.valpar_given = {0, 1, 0, 0};
  job.run.smoothing.VALPAR2 = 7.0;
  ASSERT_EQ(fit_reference_distribution(job.run), kTargetFitted);
  EXPECT_EQ(job.run.smoothing.VALPAR2, 7.0);
  // The profile puts the scale at mean/shape whatever was given.
  EXPECT_NEAR(job.run.smoothing.VALPAR3, references::gamma_shape, 1e-6 * references::gamma_shape);
}

TEST(FitReferenceDistribution, GammaLocationAboveTheSmallestValueIsReplacedWithAWarning) {
  SmoothingRun job({3.0, 3.5, 4.2, 5.0, 3.8, 6.1}, 2, 5);
  job.run.smoothing.valpar_given = {1, 1, 1, 0};
  job.run.smoothing.VALPAR1 = 5.0;
  job.run.smoothing.VALPAR2 = 1.0;
  job.run.smoothing.VALPAR3 = 2.0;
  ASSERT_EQ(fit_reference_distribution(job.run), kTargetFitted);
  // The smallest value is 3.0 and the replacement lies 0.001 below it. A value shifted by this
  // location stays positive, as the logarithms of the gamma likelihood require.
  EXPECT_NEAR(job.run.smoothing.VALPAR1, 2.999, 1e-15);
  EXPECT_EQ(job.report.str(),
            "WARNING: Fixed Location Parameter     0.50000E+01 is larger than the smallest variable    0.30000E+01\n"
            "The location parameter is changed to    0.29990E+01\n");
  // Scale and shape given: nothing is shifted or fitted.
  EXPECT_EQ(job.run.smoothing_results.data_global_x(2), 3.5);
  EXPECT_EQ(job.run.smoothing.VALPAR3, 2.0);
}

TEST(FitReferenceDistribution, NegativeGivenParametersStopTheRun) {
  struct Case {
    const char* what;
    int Ntarget;
    std::array<int, 4> given;
    std::array<double, 4> values;
    const char* message;
  };
  // The gamma shape case has a positive scale beside it, so that the scale check does not stop the
  // run first. For the beta target one negative shape is enough, and the message prints both.
  const Case cases[] = {
      {"gamma scale", 2, {0, 1, 0, 0}, {0, -1.5, 0, 0},
       "The scale parameter    -0.1500E+01 is negative, Please check it carefully.\n"},
      {"gamma shape", 2, {0, 1, 1, 0}, {0, 1.0, -2.0, 0},
       "The shape parameter    -0.2000E+01 is negative, Please check it carefully.\n"},
      {"beta shapes", 3, {0, 0, 1, 1}, {0, 0, 2.0, -0.5},
       "The shape parameters     0.20000E+01   -0.50000E+00 is negative, please check it!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmoothingRun job({0.2, 0.3, 0.4}, c.Ntarget, 5);
    job.run.smoothing.valpar_given = c.given;
    job.run.smoothing.VALPAR1 = c.values[0];
    job.run.smoothing.VALPAR2 = c.values[1];
    job.run.smoothing.VALPAR3 = c.values[2];
    job.run.smoothing.VALPAR4 = c.values[3];
    // The message has to be in the report before FatalStop is thrown; the job outlives the throw,
    // so its stream can still be read.
    EXPECT_THROW((void)fit_reference_distribution(job.run), FatalStop);
    EXPECT_EQ(job.report.str(), c.message);
  }
}

TEST(FitReferenceDistribution, InvalidTargetStopsTheRunOnTheConsole) {
  // The tests use targets 1 to 3 (normal, gamma, beta), and 4 is the first value past them. Its
  // message goes to the console, while the parameter stops above write to the report.
  SmoothingRun job({0.2, 0.3, 0.4}, 4, 5);
  EXPECT_THROW((void)fit_reference_distribution(job.run), FatalStop);
  EXPECT_EQ(job.console.str(), " 4 Is not a valid Ntarget choice.\n");
}

TEST(FitReferenceDistribution, BetaBoundsAndStandardisationOfTheExample) {
  SmoothingRun job({0.2, 0.3, 0.4}, 3, 5);
  ASSERT_EQ(fit_reference_distribution(job.run), kTargetFitted);
  standardize_sample(job.run);
  // The bounds lie 0.0001 outside the sample, a width of 0.2002. The end values therefore map to
  // about 0.0005 and 0.9995 and not to 0 and 1, where the logarithms in the beta likelihood are
  // infinite.
  EXPECT_NEAR(job.run.smoothing.VALPAR1, 0.1999, 1e-15);
  EXPECT_NEAR(job.run.smoothing.VALPAR2, 0.4001, 1e-15);
  // Multiplying by a reciprocal can differ from a division in the last bit, so the exact
  // comparisons below need this same form.
  const double reciprocal = 1.0 / (job.run.smoothing.VALPAR2 - job.run.smoothing.VALPAR1);
  EXPECT_NEAR(reciprocal, 1.0 / 0.2002, 1e-12);
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(job.run.smoothing_results.data_global_x(i),
              (job.run.smoothing_results.RawData(i) - job.run.smoothing.VALPAR1) * reciprocal);
}

TEST(FitReferenceDistribution, BetaShapesAreTheRootsOfTheLikelihoodEquationsOnTheValues) {
  SmoothingRun job(references::beta_sample, 3, 5);
  // This print level brings the parameter table into the report: a heading and one line for each
  // of the four parameters, the five lines counted below.
  job.run.smoothing.print_level = 20;
  ASSERT_EQ(fit_reference_distribution(job.run), kTargetFitted);
  EXPECT_NEAR(job.run.smoothing.VALPAR1, references::beta_lower, 1e-15);
  EXPECT_NEAR(job.run.smoothing.VALPAR2, references::beta_upper, 1e-15);
  EXPECT_NEAR(job.run.smoothing.VALPAR3, references::beta_shape1, 1e-6 * references::beta_shape1);
  EXPECT_NEAR(job.run.smoothing.VALPAR4, references::beta_shape2, 1e-6 * references::beta_shape2);
  const std::vector<std::string> lines = lines_of(job.report.str());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " The Beta Distribution");
  EXPECT_EQ(lines[1].substr(0, 10), "     Lower");
  EXPECT_EQ(lines[4].substr(0, 10), "    Shape2");
  EXPECT_EQ(lines[4].size(), 25u);
  // The printed number has fewer digits than VALPAR3, hence a tolerance ten times as wide as for
  // the stored shape.
  EXPECT_NEAR(numbers_of(lines[3])[0], references::beta_shape1, 1e-5 * references::beta_shape1);
}

TEST(FitReferenceDistribution, BetaBoundsThatDoNotEncloseTheSampleAreReplaced) {
  SmoothingRun job({0.2, 0.3, 0.4}, 3, 5);
  // All four are given, so no shape is fitted, yet the bounds are still checked against the
  // sample: 0.25 would cut off 0.2 and 0.35 would cut off 0.4.
  job.run.smoothing.valpar_given = {1, 1, 1, 1};
  job.run.smoothing.VALPAR1 = 0.25;
  job.run.smoothing.VALPAR2 = 0.35;
  job.run.smoothing.VALPAR3 = 0.0;  // a given zero shape is accepted
  job.run.smoothing.VALPAR4 = 3.0;
  ASSERT_EQ(fit_reference_distribution(job.run), kTargetFitted);
  EXPECT_EQ(job.report.str(),
            "Warning: Specified Lower bound    0.25000E+00 > the smallest value    0.20000E+00\n"
            "       It has been replaced by     0.19990E+00\n"
            "Warning: Specified Upper bound    0.35000E+00 < the largest value    0.40000E+00\n"
            "       It has been replaced by     0.40010E+00\n");
  EXPECT_EQ(job.run.smoothing.VALPAR3, 0.0);
  EXPECT_EQ(job.run.smoothing.VALPAR4, 3.0);
}

TEST(PrepareStatisticSample, TakesRowKOfTheTestStatistics) {
  SmoothingRun job({}, 1, 5);
  job.run.smoothing.sample_size = 4;
  Matrix& total = job.run.smoothing_results.TotalRawData;
  total.assign(2, 4, 0.0);
  // The mean is 12/4 = 3, the squared deviations add up to 4 + 1 + 1 + 4 = 10, and 10/4 = 2.5
  // stands under the root. Row 1 stays at zero, so reading the wrong row would show.
  const double row2[] = {1.0, 4.0, 2.0, 5.0};
  for (int b = 1; b <= 4; ++b) total(2, b) = row2[b - 1];
  ASSERT_EQ(prepare_statistic_sample(job.run, 2), kTargetFitted);
  EXPECT_EQ(job.run.smoothing_results.RawData(4), 5.0);
  EXPECT_EQ(job.run.smoothing.VALPAR1, 3.0);
  EXPECT_NEAR(job.run.smoothing.VALPAR2, std::sqrt(2.5), 1e-15);
  EXPECT_NEAR(job.run.smoothing_results.data_global_x(1), -2.0 / std::sqrt(2.5), 1e-15);
}

TEST(GammaProfile, IsTheNegativeLogLikelihoodLessTheLogSum) {
  // At the profile scale m/alpha: -sum ln g(x) = -(alpha - 1) S + n (alpha + alpha ln(m/alpha) + ln Gamma(alpha)).
  const Vector x = to_vector({0.5, 1.2, 2.0, 0.9});
  const double S = std::log(0.5) + std::log(1.2) + std::log(2.0) + std::log(0.9);
  const double m = 4.6 / 4.0;
  for (double alpha : {0.7, 2.0, 5.5}) {
    SCOPED_TRACE(alpha);
    const double negative_loglik = -(alpha - 1.0) * S + 4.0 * (alpha + alpha * std::log(m / alpha) + std::lgamma(alpha));
    // Taking S off leaves -alpha S in place of -(alpha - 1) S. The difference does not depend on
    // alpha, so the minimum stays at the same shape.
    EXPECT_NEAR(gamma_profile_negloglik(x, S, alpha), negative_loglik - S, 1e-9);
    // The central difference has an error of order h squared, about 1e-12, and a rounding error of
    // order 1e-16/h = 1e-10, both well under the tolerance of 1e-6.
    const double h = 1e-6;
    EXPECT_NEAR(gamma_profile_derivative(x, S, alpha),
                (gamma_profile_negloglik(x, S, alpha + h) - gamma_profile_negloglik(x, S, alpha - h)) / (2 * h), 1e-6);
  }
  // At shape 0 both ln(m/alpha) and ln Gamma(alpha) are infinite. The function returns a large
  // finite value instead, which a minimiser can still compare.
  EXPECT_EQ(gamma_profile_negloglik(x, S, 0.0), 1e99);
}

}  // namespace
