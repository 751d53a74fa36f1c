// The normal quantile and tail areas against scipy's norm.ppf, norm.cdf and
// norm.sf (generator: tests/fixtures/bootstrap/tests/make_normal_references.py),
// held to the published accuracy of the two algorithms: a wrong coefficient
// misses by far more.
#include "bootstrap/tests/normal_distribution.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using bootstrap::normal_quantile;
using bootstrap::normal_tail_area;

struct QuantileCase {
  double p;
  double z;
};

struct TailCase {
  double x;
  double lower;
  double upper;
};

TEST(NormalQuantile, AgreesWithReferenceToTheAlgorithmsAccuracy) {
  const QuantileCase cases[] = {
      {1e-10, -6.361340902404056},    {1e-06, -4.753424308822899},    {0.001, -3.090232306167813},
      {0.01, -2.3263478740408408},    {0.025, -1.9599639845400545},   {0.05, -1.6448536269514729},
      {0.08, -1.4050715603096329},    {0.0801, -1.404399230192122},   {0.2, -0.8416212335729142},
      {0.5, 0.0},                     {0.58, 0.20189347914185074},    {0.5801, 0.2021493096234026},
      {0.9, 1.2815515655446004},      {0.95, 1.6448536269514722},     {0.975, 1.959963984540054},
      {0.999, 3.090232306167813},
  };
  for (const QuantileCase& c : cases) {
    SCOPED_TRACE(c.p);
    int fault = -1;
    const double z = normal_quantile(c.p, fault);
    EXPECT_EQ(fault, 0);
    // About 1e-8 in the central rational function, 1e-7 in the near tail;
    // the tail approximation loses digits far out (2e-5 at p = 1e-6, 2e-4 at
    // p = 1e-10), as published.
    const double tolerance = std::abs(c.p - 0.5) <= 0.42 ? 1e-8
                             : c.p >= 1e-3 && c.p <= 1 - 1e-3 ? 1e-7
                             : c.p >= 1e-6 ? 2e-5 : 2e-4;
    EXPECT_NEAR(z, c.z, tolerance);
  }
}

TEST(NormalQuantile, ProbabilityOutsideTheOpenIntervalIsAFault) {
  for (double p : {0.0, 1.0, -0.5, 1.5}) {
    SCOPED_TRACE(p);
    int fault = 0;
    EXPECT_EQ(normal_quantile(p, fault), 0.0);
    EXPECT_EQ(fault, 1);
  }
}

TEST(NormalTailArea, BothTailsAgreeWithReference) {
  const TailCase cases[] = {
      {-18.6, 1.6065389343256158e-77, 1.0},  {-10, 7.61985302416047e-24, 1.0},
      {-6.9, 2.600126965638173e-12, 0.9999999999973999}, {-3, 0.0013498980316300933, 0.9986501019683699},
      {-1.28, 0.10027256795444206, 0.8997274320455579},  {-1.2799, 0.10029015382291412, 0.8997098461770858},
      {-0.5, 0.3085375387259869, 0.6914624612740131},    {0, 0.5, 0.5},
      {0.3, 0.6179114221889526, 0.3820885778110474},     {1.28, 0.8997274320455579, 0.10027256795444206},
      {1.2801, 0.8997450156631828, 0.10025498433681723}, {2.5, 0.9937903346742238, 0.006209665325776132},
      {6.9, 0.9999999999973999, 2.600126965638173e-12},
  };
  for (const TailCase& c : cases) {
    SCOPED_TRACE(c.x);
    // Absolute 1e-10 overall; the small tail also relative 1e-8, so the far
    // tails are checked where their values live.
    EXPECT_NEAR(normal_tail_area(c.x, false), c.lower, 1e-10);
    EXPECT_NEAR(normal_tail_area(c.x, true), c.upper, 1e-10);
    const double small = c.x < 0 ? c.lower : c.upper;
    const double got = c.x < 0 ? normal_tail_area(c.x, false) : normal_tail_area(c.x, true);
    EXPECT_NEAR(got / small, 1.0, 1e-8);
  }
}

TEST(NormalTailArea, FarTailsAreCutAtSevenAndAtTheUpperZeroPoint) {
  // Beyond 7 a wanted lower tail of |x| counts as 0, so Phi(7.1) is 1 exactly
  // while the upper tail 6.2e-13 is still computed; beyond 18.66 both are cut.
  EXPECT_EQ(normal_tail_area(7.1, false), 1.0);
  EXPECT_NEAR(normal_tail_area(7.1, true) / 6.237844463331586e-13, 1.0, 1e-8);
  EXPECT_EQ(normal_tail_area(-7.1, true), 1.0);
  EXPECT_EQ(normal_tail_area(18.7, true), 0.0);
  EXPECT_EQ(normal_tail_area(-18.7, false), 0.0);
  EXPECT_EQ(normal_tail_area(40.0, false), 1.0);
}

}  // namespace
