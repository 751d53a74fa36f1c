// Bracketing and Brent's minimisation with derivatives against scipy's
// minimize_scalar on f(x) = (x - 2)^2 + exp(-x) (generator:
// tests/fixtures/bootstrap/tests/make_smoothing_references.py).
#include "bootstrap/tests/line_minimisers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "data/minimisers.h"
#include "smoothing_test_support.h"

namespace {

using namespace bootstrap;

double f(double x) { return (x - 2.0) * (x - 2.0) + std::exp(-x); }
double df(double x) { return 2.0 * (x - 2.0) - std::exp(-x); }

TEST(BracketMinimum, EnclosesTheMinimumFromEitherOrder) {
  for (const auto& [a0, b0] : {std::pair{0.0, 1.0}, std::pair{1.0, 0.0}, std::pair{10.0, 9.0}, std::pair{-5.0, -4.9}}) {
    SCOPED_TRACE(a0);
    double ax = a0, bx = b0, cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
    ASSERT_EQ(bootstrap::bracket_minimum(ax, bx, cx, fa, fb, fc, f), kMinimiserConverged);
    EXPECT_LT(std::min(ax, cx), references::line_minimum_x);
    EXPECT_GT(std::max(ax, cx), references::line_minimum_x);
    EXPECT_TRUE((bx - ax) * (cx - bx) > 0.0);
    EXPECT_LT(fb, fa);
    EXPECT_LT(fb, fc);
    EXPECT_EQ(fa, f(ax));
    EXPECT_EQ(fb, f(bx));
    EXPECT_EQ(fc, f(cx));
  }
}

TEST(BracketMinimum, SearchThatFindsNoRiseEndsWithinItsRounds) {
  // Each of these kept the unbounded search going for good: a flat function,
  // two starting points that rounding has made one (a gamma shape start of
  // 1e22 plus 0.3), and a function that falls for ever.
  struct Case {
    const char* what;
    double a, b;
    double (*f)(double);
  };
  const Case cases[] = {
      {"flat", 0.0, 1.0, [](double) { return 1.0; }},
      {"one point", 1.1e22, 1.1e22 + 0.3, [](double x) { return (x - 2.0) * (x - 2.0); }},
      {"falls for ever", 0.0, 1.0, [](double x) { return -x; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int evaluations = 0;
    const RealFunction counted = [&](double x) {
      ++evaluations;
      return c.f(x);
    };
    double ax = c.a, bx = c.b, cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
    EXPECT_EQ(bootstrap::bracket_minimum(ax, bx, cx, fa, fb, fc, counted), kMinimiserNotConverged);
    EXPECT_LE(evaluations, 3 + 3 * kMaxBracketRounds);
  }
}

TEST(Dbrent, FindsTheMinimumToItsTolerance) {
  for (double tol : {1e-6, 1e-10}) {
    SCOPED_TRACE(tol);
    double ax = 0.0, bx = 1.0, cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
    ASSERT_EQ(bootstrap::bracket_minimum(ax, bx, cx, fa, fb, fc, f), kMinimiserConverged);
    double xmin = 0.0;
    std::ostringstream console;
    const double fmin = DBRENT(ax, bx, cx, f, df, tol, xmin, console);
    EXPECT_NEAR(xmin, references::line_minimum_x, std::max(2.0 * tol * references::line_minimum_x, 1e-8));
    EXPECT_EQ(fmin, f(xmin));
    EXPECT_NEAR(fmin, references::line_minimum_f, 1e-13);
    EXPECT_EQ(console.str(), "");
  }
}

TEST(Dbrent, ToleranceBelowTheSpacingOfDoublesEndsAtTheLimitWithTheBestPoint) {
  // Near x = 2.07 a relative 1e-16 is finer than one step between doubles,
  // so the end test cannot be met: the limit's line, and the best point.
  double ax = 0.0, bx = 1.0, cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
  ASSERT_EQ(bootstrap::bracket_minimum(ax, bx, cx, fa, fb, fc, f), kMinimiserConverged);
  double xmin = -1.0;
  std::ostringstream console;
  const double fmin = DBRENT(ax, bx, cx, f, df, 1e-16, xmin, console);
  EXPECT_EQ(console.str(), " DBRENT: exceed number max iterations\n");
  EXPECT_NEAR(xmin, references::line_minimum_x, 1e-8);
  EXPECT_EQ(fmin, f(xmin));
}

}  // namespace
