/*
 * Checks the two stages of the line search on functions whose behaviour is known.
 * bracket_rotation_minimum turns two starting points into a triple around a minimum, and
 * brent_rotation_minimum narrows such a triple to the tolerance; the triple expected of the first
 * is the input given to the second. Both hand results back through their arguments, so some tests
 * preset these to values that must be overwritten.
 */
#include "rotation/rotation_line_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "util/fatal_stop.h"

namespace {

// f(t) = (t - 1)^2, recording where it was evaluated.
struct Parabola {
  std::vector<double> at;
  LineCriterion f() {
    return [this](double t, int& flag) {
      flag = 0;
      at.push_back(t);
      return (t - 1.0) * (t - 1.0);
    };
  }
};

}  // namespace

TEST(BracketRotationMinimum, WorkedParabola) {
  for (const bool exchanged : {false, true}) {
    SCOPED_TRACE(exchanged ? "started downhill the other way" : "started downhill");
    Parabola parabola;
    double a = exchanged ? 0.1 : 0.0, b = exchanged ? 0.0 : 0.1, c = 0.0, f_b = -1.0;
    bracket_rotation_minimum(a, b, c, f_b, parabola.f());
    // From 0 and 0.1 the golden step gives 0.1 + 1.618034 * 0.1 = 0.2618034, the parabola through
    // the three points lands on 1, and a last step of 1.618034 * 0.7381966 reaches 2.1944272,
    // where the value has risen again.
    EXPECT_NEAR(a, 0.2618034, 1e-12);
    EXPECT_NEAR(b, 1.0, 1e-12);
    EXPECT_NEAR(c, 2.1944272, 1e-7);
    EXPECT_NEAR(f_b, 0.0, 1e-20);
    ASSERT_EQ(parabola.at.size(), 5u);
    // Starting uphill only swaps the two ends after both are scored; the rest of the path is the
    // same.
    EXPECT_EQ(parabola.at[0], exchanged ? 0.1 : 0.0);
    EXPECT_EQ(parabola.at[1], exchanged ? 0.0 : 0.1);
    EXPECT_NEAR(parabola.at[2], 0.2618034, 1e-12);
    EXPECT_NEAR(parabola.at[3], 1.0, 1e-12);
    EXPECT_NEAR(parabola.at[4], 2.1944272, 1e-7);
  }
}

TEST(BrentRotationMinimum, WorkedParabola) {
  Parabola parabola;
  double tol = 0.0005, b = 1.0, f_b = 0.0;
  int count = 0, status = -1;
  std::ostringstream console;
  brent_rotation_minimum(tol, 0.2618034, b, 2.1944272, f_b, count, parabola.f(), status, console);
  EXPECT_NEAR(b, 1.0, 1e-12);
  EXPECT_EQ(status, 0);
  // The iteration that finds the bracket narrow enough is counted but evaluates nothing, hence 5
  // against 4.
  EXPECT_EQ(count, 5);
  EXPECT_EQ(parabola.at.size(), 4u);
  EXPECT_EQ(tol, 0.0005);
  EXPECT_EQ(console.str(), "");
}

TEST(BrentRotationMinimum, NarrowBracketReturnsAtOnceAndTinyToleranceIsRaised) {
  Parabola parabola;
  double tol = 0.001, b = 0.8, f_b = 0.04;
  int count = 0, status = -1;
  std::ostringstream console;
  // f_b must hold the value at b on entry: it is used as given, here (0.8 - 1)^2 = 0.04, and not
  // computed again.
  brent_rotation_minimum(tol, b - tol, b, b + tol, f_b, count, parabola.f(), status, console);
  EXPECT_EQ(b, 0.8);
  EXPECT_EQ(f_b, 0.04);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(parabola.at.empty());

  // tol is updated in place: a value below 3e-8 comes back raised to it.
  tol = 1e-9;
  b = 1.0;
  f_b = 0.0;
  brent_rotation_minimum(tol, 0.0, b, 2.0, f_b, count, parabola.f(), status, console);
  EXPECT_EQ(tol, 3e-8);
  EXPECT_NEAR(b, 1.0, 1e-7);
}

TEST(BrentRotationMinimum, FailedEvaluationStopsTheRun) {
  const LineCriterion failing = [](double, int& flag) {
    flag = 1;
    return -1.0;
  };
  double tol = 0.0005, b = 1.0, f_b = 0.0;
  int count = 0, status = 0;
  std::ostringstream console;
  EXPECT_THROW(brent_rotation_minimum(tol, 0.0, b, 2.0, f_b, count, failing, status, console), FatalStop);
  EXPECT_EQ(console.str(), " * Error: RotGetFVal failed!\n");
}

TEST(BrentRotationMinimum, IterationLimitKeepsTheEntryPoint) {
  // A bracket far too wide for 500 iterations at the smallest tolerance.
  Parabola parabola;
  // Even if every step halved the bracket, going from 2e300 down to 3e-8 would take about 1022
  // steps.
  double tol = 0.0, b = 1.0, f_b = 0.0;
  int count = 0, status = 0;
  std::ostringstream console;
  brent_rotation_minimum(tol, -1e300, b, 1e300, f_b, count, parabola.f(), status, console);
  // Status 1 marks the limit; each iteration evaluated once, as none of them ended the search.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(count, kBrentIterations);
  EXPECT_EQ(b, 1.0);
  EXPECT_EQ(f_b, 0.0);
  EXPECT_EQ(parabola.at.size(), static_cast<std::size_t>(kBrentIterations));
}

// A line that never rises gets a bounded number of rounds, then the best
// point found; a line without a finite value hands the line search its
// starting pair, whose evaluation then fails there.
TEST(BracketRotationMinimum, GivesUpOnALineThatNeverRises) {
  struct Case {
    const char* what;
    double (*value)(double);
    double a, b, c;
  };
  // a, b and c are the expected triple. The falling case has its own checks in the loop, so its
  // zeros are not compared.
  const Case cases[] = {
      {"constant", [](double) { return 0.25; }, 0.3, 0.3, 0.3},
      {"falling without end", [](double t) { return 1.0 / (1.0 + std::abs(t)); }, 0.0, 0.0, 0.0},
      {"not a number", [](double) { return std::numeric_limits<double>::quiet_NaN(); }, 0.5, 0.3, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int evaluations = 0;
    const LineCriterion f = [&](double t, int& flag) {
      ++evaluations;
      flag = 0;
      return c.value(t);
    };
    double a = 0.3, b = 0.5, cc = 0.0, f_b = 0.0;
    bracket_rotation_minimum(a, b, cc, f_b, f);
    // Three evaluations set up the first triple, and each round may add two.
    EXPECT_LE(evaluations, 3 + 2 * kBracketRounds);
    // With no rise found there is no bracket, so all three points collapse onto the best one.
    if (std::string(c.what) == "falling without end") {
      // The best point is the farthest one reached.
      EXPECT_EQ(a, b);
      EXPECT_EQ(b, cc);
      EXPECT_GT(b, 1e15);
      EXPECT_EQ(f_b, c.value(b));
      continue;
    }
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(cc, c.c);
  }
}
