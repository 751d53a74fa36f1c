// The beta shape fit: the moment start of the examples, the log sums with a
// value outside (0, 1), the likelihood's derivatives against central
// differences, and the step halving of the Newton iteration, on the beta
// sample of tests/fixtures/bootstrap/tests/make_smoothing_references.py.
#include "bootstrap/tests/beta_shape_fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "bootstrap/tests/special_functions.h"
#include "smoothing_test_support.h"

namespace {

using namespace bootstrap;

TEST(BetaStartingShapes, MomentStartOfTheExamples) {
  const ShapePair p = beta_starting_shapes(to_vector({0.2, 0.3, 0.4}));
  EXPECT_NEAR(p[0], 2.85, 1e-13);  // C = 0.21/0.02 - 1 = 9.5
  EXPECT_NEAR(p[1], 6.65, 1e-13);
  const ShapePair q = beta_starting_shapes(to_vector({0.1, 0.5, 0.9}));
  EXPECT_EQ(q[0], 0.1);  // C = 0.25/0.32 - 1 < 0
  EXPECT_EQ(q[1], 0.1);
}

TEST(BetaLogSums, AValueAboveOneEntersWithTheFloor) {
  const BetaLogSums sums = beta_log_sums(to_vector({0.5, 1.2}));
  EXPECT_EQ(sums.n, 2);
  EXPECT_NEAR(sums.log_sums[0], std::log(0.5) + std::log(1.2), 1e-15);
  EXPECT_NEAR(sums.log_sums[1], std::log(0.5) - 741.444, 1e-3);
}

TEST(BetaLikelihood, DerivativesAgreeWithCentralDifferences) {
  const BetaLogSums sums = beta_log_sums(to_vector(references::beta_sample));
  const ShapePair p{1.7, 4.2};
  ShapePair g{};
  Matrix H;
  beta_hessian(sums, p, g, H);
  const double h = 1e-5;
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    ShapePair up = p, down = p;
    up[k] += h;
    down[k] -= h;
    EXPECT_NEAR(g[k], (beta_negative_loglik(sums, up) - beta_negative_loglik(sums, down)) / (2 * h), 1e-5);
    ShapePair g_up{}, g_down{};
    beta_gradient(sums, up, g_up);
    beta_gradient(sums, down, g_down);
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(H(j + 1, k + 1), (g_up[j] - g_down[j]) / (2 * h), 1e-4);
  }
  EXPECT_EQ(H(1, 2), H(2, 1));
  EXPECT_EQ(beta_negative_loglik(sums, {0.0, 1.0}), 1e99);
  EXPECT_EQ(beta_negative_loglik(sums, {1.0, -1.0}), 1e99);
}

TEST(BetaNewtonRaphson, HalvesAFullStepThatRaisesTheValue) {
  // From (3, 3) the Newton step on this sample leaves the positive quadrant
  // (value 1e99): the first halving that lowers the value stands.
  const BetaLogSums sums = beta_log_sums(to_vector(references::beta_sample));
  const ShapePair start{3.0, 3.0};
  ShapePair g{};
  Matrix H;
  beta_hessian(sums, start, g, H);
  ASSERT_GT(H(1, 1) * H(2, 2) - H(1, 2) * H(2, 1), 0.0);  // positive definite: no ridge
  const double det = H(1, 1) * H(2, 2) - H(1, 2) * H(2, 1);
  const double d1 = (-g[0] * H(2, 2) + g[1] * H(1, 2)) / det;
  const double d2 = (-g[1] * H(1, 1) + g[0] * H(2, 1)) / det;
  const double f0 = beta_negative_loglik(sums, start);
  ASSERT_GT(beta_negative_loglik(sums, {start[0] + d1, start[1] + d2}), f0);
  double t = 0.5;
  while (t >= 1.0 / 32.0 && !(beta_negative_loglik(sums, {start[0] + t * d1, start[1] + t * d2}) < f0)) t /= 2.0;
  ASSERT_GE(t, 1.0 / 32.0);
  ShapePair p = start;
  beta_newton_raphson(sums, p, 1e-6, 1);
  EXPECT_NEAR(p[0], start[0] + t * d1, 1e-12);
  EXPECT_NEAR(p[1], start[1] + t * d2, 1e-12);

  ShapePair unchanged = start;
  beta_newton_raphson(sums, unchanged, 1e-6, 0);
  EXPECT_EQ(unchanged, start);

  // From (3, 0.1) no halving down to 1/32 lowers the value: the iterate
  // moves to the last trial, but the point returned is the best one seen.
  ShapePair stuck{3.0, 0.1};
  beta_newton_raphson(sums, stuck, 1e-6, 1);
  EXPECT_EQ(stuck, (ShapePair{3.0, 0.1}));
}

TEST(BetaNewtonRaphson, ReturnsTheBestPointSeen) {
  const BetaLogSums sums = beta_log_sums(to_vector(references::beta_sample));
  ShapePair p = beta_starting_shapes(to_vector(references::beta_sample));
  const double f_start = beta_negative_loglik(sums, p);
  for (int maxit : {1, 2, 3, 100}) {
    SCOPED_TRACE(maxit);
    ShapePair q = p;
    beta_newton_raphson(sums, q, 1e-6, maxit);
    EXPECT_LE(beta_negative_loglik(sums, q), f_start);
  }
  beta_newton_raphson(sums, p, 1e-6, 100);
  EXPECT_NEAR(p[0], references::beta_shape1, 1e-6 * references::beta_shape1);
  EXPECT_NEAR(p[1], references::beta_shape2, 1e-6 * references::beta_shape2);
}

}  // namespace
