// The special functions against scipy (gammaln, psi, polygamma(1, .),
// gammainc, betainc; generator:
// tests/fixtures/bootstrap/tests/make_smoothing_references.py). The
// tolerances are what the formulas allow: the six-term Lanczos series is good
// to 1e-10 relative, the series of digamma (0.46/120 in its last term) to
// about 1.5e-9 and of trigamma (1/45 in its last term) to about 5e-9, so a
// wrong coefficient or recurrence misses by far more. The series themselves,
// transcribed in the generator, pin the program's own figures.
#include "bootstrap/tests/special_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "smoothing_test_support.h"
#include "util/fatal_stop.h"

namespace {

using namespace bootstrap;

TEST(SafeLog, FloorsAtTheSubnormalNear1e322) {
  EXPECT_EQ(safe_log(2.0), std::log(2.0));
  const double floor = std::log(1e-322);
  EXPECT_NEAR(floor, -741.444, 1e-3);
  for (double x : {1e-322, 1e-323, 0.0, -3.0}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(safe_log(x), floor);
  }
}

TEST(SpecialFunctions, AgreeWithScipyToTheAccuracyOfTheirSeries) {
  for (const references::SpecialValue& v : references::special_values) {
    SCOPED_TRACE(v.x);
    EXPECT_NEAR(gammln(v.x), v.gammln, 1e-10 * std::max(1.0, std::abs(v.gammln)));
    EXPECT_NEAR(digamma(v.x), v.digamma, 1.5e-9);
    EXPECT_NEAR(trigamma(v.x), v.trigamma, 5e-9 * std::max(1.0, v.trigamma / 100.0));
  }
  for (const references::NegativeValue& v : references::negative_values) {
    SCOPED_TRACE(v.x);
    EXPECT_NEAR(digamma(v.x), v.digamma, 1.5e-9);
    EXPECT_NEAR(trigamma(v.x), v.trigamma, 5e-9);
  }
  EXPECT_NEAR(digamma(1.0), -0.57721567, 1e-8);
  EXPECT_NEAR(trigamma(1.0), 1.64493406, 1e-8);
  EXPECT_NEAR(gammln(10.0), 12.8018275, 1e-7);
}

TEST(SpecialFunctions, ArgumentsTheRecurrenceCannotCarryTo5GiveThePoleValue) {
  // 1000 steps carry -994.5 to 5.5 (scipy: psi(-994.5) = 6.9027427792,
  // polygamma(1, -994.5) = 9.8685993760); below that, and where x + 1
  // equals x, the recurrence would run on for good.
  EXPECT_NEAR(digamma(-994.5), 6.9027427792, 1.5e-9);
  EXPECT_NEAR(trigamma(-994.5), 9.8685993760, 5e-9);
  for (double x : {-995.5, -1e20, -1e300, -std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(digamma(x), 1e99);
    EXPECT_EQ(trigamma(x), 1e99);
  }
}

TEST(SpecialFunctions, ComputeTheirOwnSeries) {
  for (const references::SpecialValue& v : references::series_values) {
    SCOPED_TRACE(v.x);
    if (v.x > 0.0) {
      EXPECT_NEAR(gammln(v.x), v.gammln, 1e-15 * std::max(1.0, std::abs(v.gammln)));
    }
    EXPECT_NEAR(digamma(v.x), v.digamma, 1e-15 * std::max(1.0, std::abs(v.digamma)));
    EXPECT_NEAR(trigamma(v.x), v.trigamma, 1e-15 * std::max(1.0, v.trigamma));
  }
}

TEST(SpecialFunctions, PolesGive1e99) {
  EXPECT_EQ(digamma(1e-17), 1e99);
  EXPECT_EQ(trigamma(1e-17), 1e99);
  EXPECT_EQ(digamma(-2.0), 1e99);  // met on the way up: -2, -1, 0
  EXPECT_EQ(trigamma(0.0), 1e99);
}

TEST(Gammln, NonPositiveArgumentStopsTheRun) {
  std::ostringstream console;
  EXPECT_THROW(gammln(0.0, console), FatalStop);
  EXPECT_NE(console.str().find("nrerror: an assertion failed with this tag: gammln arg"), std::string::npos);
  EXPECT_NE(console.str().find("program terminated by assert1"), std::string::npos);
}

TEST(IncompleteFunctions, AgreeWithScipyAndHoldTheirSupports) {
  for (const references::IncompleteValue& v : references::incomplete_gamma_values) {
    SCOPED_TRACE(v.x);
    EXPECT_NEAR(regularized_gamma_lower(v.a, v.x), v.value, 1e-13);
  }
  for (const references::IncompleteValue& v : references::incomplete_beta_values) {
    SCOPED_TRACE(v.x);
    EXPECT_NEAR(regularized_beta(v.a, v.b, v.x), v.value, 1e-13);
  }
  EXPECT_EQ(regularized_gamma_lower(2.0, -1.0), 0.0);
  EXPECT_EQ(regularized_gamma_lower(2.0, 0.0), 0.0);
  EXPECT_EQ(regularized_gamma_lower(2.0, INFINITY), 1.0);
  EXPECT_EQ(regularized_beta(2.0, 3.0, -0.1), 0.0);
  EXPECT_EQ(regularized_beta(2.0, 3.0, 1.0), 1.0);
  EXPECT_EQ(regularized_beta(2.0, 3.0, 1.5), 1.0);
}

}  // namespace
