/*
 * Checks a bracketing routine and a derivative-based line minimiser on one-dimensional functions
 * whose minima are known beforehand. Bracketing runs start from two points through a helper that
 * gathers the resulting triple and status for shared checks. The derivative minimiser gets
 * hand-picked triples instead, so its tests do not depend on the bracketing. Each routine is also
 * driven into its not-converged status.
 */
#include "data/minimisers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The triple stays in search order, not sorted: after a search toward smaller x, a > b > c.
struct Bracketed {
  double a, b, c, fa, fb, fc;
  int status;
};

Bracketed bracket_from(double a, double b, const RealFunction& f) {
  Bracketed r{a, b, 0.0, 0.0, 0.0, 0.0, 0};
  r.status = bracket_minimum(r.a, r.b, r.c, r.fa, r.fb, r.fc, f);
  return r;
}

void expect_bracket(const Bracketed& r, const RealFunction& f) {
  EXPECT_EQ(r.status, kMinimiserConverged);
  // The product is positive for either direction: 0, 1, 3 gives 1 * 2 and 1, 0, -2 gives -1 * -2.
  // It is zero if b coincides with an end.
  EXPECT_GT((r.b - r.a) * (r.c - r.b), 0.0) << "b lies between a and c";
  EXPECT_LE(r.fb, r.fa);
  EXPECT_LT(r.fb, r.fc);
  // Exact equality catches a function value left paired with the wrong point when the triple is
  // shifted.
  EXPECT_EQ(r.fa, f(r.a));
  EXPECT_EQ(r.fb, f(r.b));
  EXPECT_EQ(r.fc, f(r.c));
}

TEST(BracketMinimum, BracketsMinimaNearAndFarFromTheStart) {
  struct Case {
    const char* what;
    RealFunction f;
    double a, b, minimum;
  };
  // In the last case f falls as -x up to 0.999 and then jumps to 1e30, so c has to land beyond the
  // jump while b stays before it.
  const Case cases[] = {
      {"quadratic, minimum ahead", [](double x) { return (x - 3.0) * (x - 3.0); }, 0.0, 1.0, 3.0},
      {"quadratic, far minimum (parabolic jumps)", [](double x) { return (x - 250.0) * (x - 250.0); }, 0.0, 0.1,
       250.0},
      {"quartic, flat bottom", [](double x) { return std::pow(x + 2.0, 4); }, 1.0, 0.5, -2.0},
      {"cosine", [](double x) { return std::cos(x); }, 2.0, 2.5, M_PI},
      {"rises only past 0.999", [](double x) { return std::abs(x) > 0.999 ? 1e30 : -x; }, 0.5, 0.51, 0.999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bracketed r = bracket_from(c.a, c.b, c.f);
    expect_bracket(r, c.f);
    // The ends are ordered first because the quartic case searches downward, from 1.0 through 0.5
    // to -2.
    EXPECT_LE(std::min(r.a, r.c), c.minimum);
    EXPECT_GE(std::max(r.a, r.c), c.minimum);
  }
}

TEST(BracketMinimum, UphillStartIsExchangedAndSearchedTheOtherWay) {
  const RealFunction f = [](double x) { return (x + 1.0) * (x + 1.0); };
  // f(b) > f(a): the search must go from b = 1 toward a = 0 and beyond.
  const Bracketed r = bracket_from(0.0, 1.0, f);
  expect_bracket(r, f);
  EXPECT_LT(r.c, r.b);
  EXPECT_LT(r.b, r.a);
  EXPECT_LE(r.c, -1.0);
}

TEST(BracketMinimum, FunctionThatNeverRisesStopsWithStatus) {
  // With no minimum to enclose, only the status and the direction of travel can be checked.
  const RealFunction f = [](double x) { return -x; };
  const Bracketed r = bracket_from(0.0, 1.0, f);
  EXPECT_EQ(r.status, kMinimiserNotConverged);
  EXPECT_GT(r.c, r.b);
}

TEST(MinimizeWithDerivative, ConvergesToTheMinimumWithinTolerance) {
  struct Case {
    const char* what;
    RealFunction f, df;
    double a, b, c, minimum;
  };
  // Every triple already encloses its minimum with f(b) below both ends; the quadratic has about
  // 3.88, 2.14 and 2.40.
  const Case cases[] = {
      {"quadratic", [](double x) { return (x - 0.37) * (x - 0.37) + 2.0; },
       [](double x) { return 2.0 * (x - 0.37); }, -1.0, 0.0, 1.0, 0.37},
      {"quartic with flat bottom", [](double x) { return std::pow(x - 1.5, 4) + 0.5 * (x - 1.5) * (x - 1.5); },
       [](double x) { return 4.0 * std::pow(x - 1.5, 3) + (x - 1.5); }, 0.0, 1.0, 4.0, 1.5},
      {"cosine", [](double x) { return std::cos(x); }, [](double x) { return -std::sin(x); }, 2.0, 3.5, 5.0, M_PI},
      {"minimum at zero", [](double x) { return x * x; }, [](double x) { return 2.0 * x; }, -0.3, 0.1, 0.5, 0.0},
      {"skewed", [](double x) { return std::exp(x) - 2.0 * x; }, [](double x) { return std::exp(x) - 2.0; }, -1.0,
       0.2, 3.0, std::log(2.0)},
  };
  // The check below scales this with the minimum: 1.5 allows 7e-8, while a minimum at zero leaves
  // just the absolute 1e-8.
  const double tol = 1e-8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double xmin = 0.0;
    int flag = -1;
    const double fmin = minimize_with_derivative(c.a, c.b, c.c, c.f, c.df, tol, xmin, flag);
    EXPECT_EQ(flag, kMinimiserConverged);
    // The flat quartic is located to the square root of its value's
    // resolution; the others to the tolerance.
    EXPECT_NEAR(xmin, c.minimum, 4.0 * tol * std::abs(c.minimum) + 1e-8);
    EXPECT_EQ(fmin, c.f(xmin));
  }
}

TEST(MinimizeWithDerivative, IterationLimitGivesFlagAndBestPoint) {
  // A zero tolerance cannot be met at |x| near 1, so all 100 iterations run.
  const RealFunction f = [](double x) { return (x - 1.0) * (x - 1.0); };
  const RealFunction df = [](double x) { return 2.0 * (x - 1.0); };
  double xmin = 0.0;
  int flag = 0;
  const double fmin = minimize_with_derivative(0.0, 0.5, 3.0, f, df, 0.0, xmin, flag);
  EXPECT_EQ(flag, kMinimiserNotConverged);
  // Missing the tolerance must not cost accuracy: the point returned is still usable.
  EXPECT_NEAR(xmin, 1.0, 1e-12);
  EXPECT_EQ(fmin, f(xmin));
}

TEST(ShiftAndMove, AssignInOrder) {
  double a = 1, b = 2, c = 3;
  // Each variable must take its neighbour's old value before that is overwritten; assigning from
  // the right would leave 4 in all three.
  shift_three(a, b, c, 4);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(c, 4);
  move_three(a, b, c, 7, 8, 9);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 8);
  EXPECT_EQ(c, 9);
}

}  // namespace
