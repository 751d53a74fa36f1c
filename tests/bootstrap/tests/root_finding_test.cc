// Outward bracketing and Brent's root finding: the root of cos x = x against
// scipy's brentq (generator:
// tests/fixtures/bootstrap/tests/make_smoothing_references.py), the widening
// rule, and the messages of a pair that cannot be bracketed.
#include "bootstrap/tests/root_finding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "smoothing_test_support.h"

namespace {

using namespace bootstrap;

double g(double x) { return std::cos(x) - x; }

TEST(Zbrac, BracketedPairIsLeftAloneAndOthersWidenOnTheSmallerSide) {
  std::ostringstream report;
  bool success = false;
  double x1 = 0.0, x2 = 1.0;
  zbrac(g, x1, x2, success, report);
  EXPECT_TRUE(success);
  EXPECT_EQ(x1, 0.0);
  EXPECT_EQ(x2, 1.0);

  // g(2) < g(3) < 0 in magnitude order |g(2)| < |g(3)|: x1 moves down by 1.6.
  x1 = 2.0;
  x2 = 3.0;
  zbrac(g, x1, x2, success, report);
  EXPECT_TRUE(success);
  EXPECT_EQ(x1, 2.0 + 1.6 * (2.0 - 3.0));
  EXPECT_EQ(x2, 3.0);
  EXPECT_LT(g(x1) * g(x2), 0.0);
  EXPECT_EQ(report.str(), "");
}

TEST(Zbrac, EqualPointsAreNotedAndCannotBeSeparated) {
  std::ostringstream report;
  bool success = true;
  double x1 = 2.0, x2 = 2.0;
  zbrac(g, x1, x2, success, report);
  EXPECT_FALSE(success);
  EXPECT_EQ(x1, 2.0);
  EXPECT_EQ(x2, 2.0);
  EXPECT_EQ(report.str(), " you have to guess an initial range in zbrac\n");
}

TEST(Zbrent, FindsTheRootWithinItsTolerance) {
  for (double tol : {1e-5, 1e-10}) {
    SCOPED_TRACE(tol);
    std::ostringstream report, console;
    double root = 0.0;
    ASSERT_EQ(ZBRENT(g, 0.0, 1.0, tol, root, report, console), kRootFound);
    // The end test is 2 (3e-7) |x| + tol/2 wide.
    EXPECT_NEAR(root, references::cos_root, 2.0 * 6.000000212225132e-07 * references::cos_root + tol);
    EXPECT_EQ(report.str() + console.str(), "");
  }
}

TEST(Zbrent, PairWithoutSignChangeIsReportedNotStopped) {
  std::ostringstream report, console;
  double root = -7.0;
  EXPECT_EQ(ZBRENT(g, 2.0, 3.0, 1e-5, root, report, console), kRootNotBracketed);
  EXPECT_EQ(root, -7.0);
  EXPECT_EQ(console.str(), " The roots must be bracketed by the two starting values\n");
  const std::vector<double> numbers = numbers_of(report.str());
  ASSERT_EQ(numbers.size(), 4u);
  EXPECT_EQ(report.str().size(), 81u);  // four fields of 20 and the line end
  EXPECT_EQ(numbers[0], 2.0);
  EXPECT_NEAR(numbers[1], g(2.0), 1e-9);  // ten significant digits
  EXPECT_EQ(numbers[2], 3.0);
  EXPECT_NEAR(numbers[3], g(3.0), 1e-9);
}

}  // namespace
