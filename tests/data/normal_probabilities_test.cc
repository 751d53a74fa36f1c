#include "data/normal_probabilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "reference_fixture.h"

// The reference tables were made with R (pnorm, dnorm, qnorm and
// mvtnorm::pmvnorm) by tests/fixtures/data/make_normal_reference.R.

namespace {

// Hart's approximation is accurate to about 1e-15 absolute: 1e-13 relative
// up to |z| = 3, its tails to 1e-8 relative.
double tail_tolerance(double z, double p) { return (std::abs(z) <= 3.0 ? 1e-13 : 1e-8) * p + 1e-16; }

TEST(NormalTailProbabilities, AgreeWithRAcrossCentreAndTails) {
  for (const auto& row : read_reference_rows(data_fixture_path("normal_cdf_reference.txt"))) {
    const double z = row[0];
    SCOPED_TRACE("z = " + std::to_string(z));
    const NormalTail t = normal_tail_probabilities(z);
    if (std::abs(z) > 37.0) {
      // Beyond 37 the tails are exactly 0 and 1.
      EXPECT_EQ(t.lower, z < 0 ? 0.0 : 1.0);
      EXPECT_EQ(t.upper, z < 0 ? 1.0 : 0.0);
      EXPECT_EQ(t.density, 0.0);
      continue;
    }
    EXPECT_NEAR(t.lower, row[1], tail_tolerance(z, row[1]));
    EXPECT_NEAR(t.upper, row[2], tail_tolerance(z, row[2]));
    EXPECT_NEAR(t.density, row[3], 1e-14 * row[3]);
    EXPECT_EQ(normal_cdf(z), t.lower);
  }
}

TEST(NormalTailProbabilities, CentreAndBranchPoints) {
  const NormalTail centre = normal_tail_probabilities(0.0);
  EXPECT_EQ(centre.lower, 0.5);
  EXPECT_EQ(centre.upper, 0.5);
  EXPECT_EQ(centre.density, 0.3989422804014326);
  const NormalTail far = normal_tail_probabilities(-38.0);
  EXPECT_EQ(far.lower, 0.0);
  EXPECT_EQ(far.upper, 1.0);
  EXPECT_EQ(far.density, 0.0);
  // At 7.071 (not 10 / sqrt(2)) the continued fraction takes over; the two
  // forms meet to their accuracy there.
  const double below = normal_tail_probabilities(std::nextafter(7.071, 0.0)).upper;
  const double at = normal_tail_probabilities(7.071).upper;
  EXPECT_NEAR(at / below, 1.0, 1e-8);
  const double z = 7.071;
  const double density = std::exp(-z * z / 2.0) * 0.3989422804014326;
  EXPECT_EQ(at, density / (z + 1.0 / (z + 2.0 / (z + 3.0 / (z + 4.0 / (z + 0.65))))));
}

TEST(NormalQuantile, AgreesWithRQnorm) {
  for (const auto& row : read_reference_rows(data_fixture_path("normal_quantile_reference.txt"))) {
    SCOPED_TRACE("p = " + std::to_string(row[0]));
    int fault = -1;
    const double z = normal_quantile(row[0], fault);
    EXPECT_EQ(fault, 0);
    EXPECT_NEAR(z, row[1], 1e-14 * std::abs(row[1]) + 1e-16);
  }
}

TEST(NormalQuantile, CentreAndFaults) {
  int fault = -1;
  EXPECT_EQ(normal_quantile(0.5, fault), 0.0);
  EXPECT_EQ(fault, 0);
  for (const double p : {0.0, 1.0, -0.2, 1.5, std::nan("")}) {
    SCOPED_TRACE(p);
    fault = 0;
    EXPECT_EQ(normal_quantile(p, fault), 0.0);
    EXPECT_EQ(fault, 1);
  }
}

// The published routine keeps 2 pi in single precision, 2.78e-8 above its
// double value. Below |r| = 0.925 (the widened single-precision limit) the
// result is Phi(-h) Phi(-k) plus an integral scaled by 1 / (4 pi), so it must
// equal the double-precision reference with that term shrunk by exactly the
// ratio of the two constants. Above, 1 / (2 pi) and sqrt(2 pi) multiply
// terms that partly cancel, and the agreement is about 2e-7 relative.
constexpr double kNearOneLimit = 0.925000011920929;
constexpr double kPiRatio = 6.283185307179586 / 6.2831854820251465;

TEST(BivariateNormalUpper, AgreesWithMvtnormIncludingTailsAndNearOne) {
  for (const auto& row : read_reference_rows(data_fixture_path("bivariate_upper_reference.txt"))) {
    const double h = row[0], k = row[1], r = row[2], expected = row[3];
    SCOPED_TRACE("h = " + std::to_string(h) + ", k = " + std::to_string(k) + ", r = " + std::to_string(r));
    const double upper = bivariate_normal_upper(h, k, r);
    if (std::abs(r) < kNearOneLimit) {
      const double base = normal_cdf(-h) * normal_cdf(-k);
      EXPECT_NEAR(upper, base + (expected - base) * kPiRatio, 1e-12 * std::abs(expected - base) + 4e-16);
    } else {
      EXPECT_NEAR(upper, expected, 2e-7 * expected + 2e-15);
    }
  }
}

TEST(BivariateNormalUpper, LimitingCorrelations) {
  for (const double h : {-1.3, 0.0, 0.4, 2.2}) {
    for (const double k : {-0.7, 0.0, 1.1}) {
      SCOPED_TRACE("h = " + std::to_string(h) + ", k = " + std::to_string(k));
      EXPECT_NEAR(bivariate_normal_upper(h, k, 0.0), normal_cdf(-h) * normal_cdf(-k), 1e-16);
      EXPECT_EQ(bivariate_normal_upper(h, k, 1.0), normal_cdf(-std::max(h, k)));
      EXPECT_EQ(bivariate_normal_upper(h, k, -1.0), std::max(0.0, normal_cdf(-h) - normal_cdf(k)));
    }
  }
}

// Plackett's identity d/dr P(X > h, Y > k) = phi2(h, k, r) ties the density
// to the upper probability independently of either formula.
TEST(BivariateNormalDensity, IsTheCorrelationDerivativeOfTheUpperProbability) {
  const double step = 1e-4;
  for (const auto& c : {std::array<double, 3>{0.3, -0.4, 0.1}, {1.0, 1.2, 0.6}, {-0.5, 0.8, -0.85},
                        {0.2, 0.1, 0.95}, {-1.5, -1.1, -0.97}, {2.0, 2.2, 0.5}}) {
    const double h = c[0], k = c[1], r = c[2];
    SCOPED_TRACE("h = " + std::to_string(h) + ", k = " + std::to_string(k) + ", r = " + std::to_string(r));
    const double difference =
        (bivariate_normal_upper(h, k, r + step) - bivariate_normal_upper(h, k, r - step)) / (2.0 * step);
    EXPECT_NEAR(bivariate_normal_density(h, k, r), difference, 1e-6);
  }
  EXPECT_NEAR(bivariate_normal_density(0.0, 0.0, 0.0), 1.0 / 6.283185307179586, 1e-17);
  EXPECT_EQ(bivariate_normal_density(1e10, 0.3, 0.5), 0.0);
}

TEST(BivariateNormalRectangle, AllLimitCodesAgreeWithMvtnorm) {
  for (const auto& row : read_reference_rows(data_fixture_path("bivariate_rectangle_reference.txt"))) {
    const std::array<double, 2> lower{row[0], row[1]};
    const std::array<double, 2> upper{row[2], row[3]};
    const std::array<int, 2> codes{static_cast<int>(row[4]), static_cast<int>(row[5])};
    const double r = row[6], expected = row[7];
    SCOPED_TRACE("codes " + std::to_string(codes[0]) + std::to_string(codes[1]) + ", r = " + std::to_string(r));
    EXPECT_NEAR(bivariate_normal_rectangle(lower, upper, codes, r), expected, 3e-8 * expected + 2e-15);
  }
}

TEST(BivariateNormalRectangle, InfiniteLimitsAreNotRead) {
  const double nan = std::nan("");
  EXPECT_NEAR(bivariate_normal_rectangle({nan, nan}, {1e10, 1e10}, {kUpperLimitOnly, kUpperLimitOnly}, 0.6), 1.0,
              1e-16);
  const double open = bivariate_normal_rectangle({0.4, -0.2}, {nan, nan}, {kLowerLimitOnly, kLowerLimitOnly}, 0.3);
  EXPECT_EQ(open, bivariate_normal_upper(0.4, -0.2, 0.3));
}

}  // namespace
