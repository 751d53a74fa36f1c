/*
 * Feeds hand-packed cross-products to convergence_criteria and checks the four numbers it records:
 * the SSR, half the SSR plus a penalty on the constraints, the largest residual cosine and the
 * constraint violation. Problem builds the inputs and criteria() makes the call on a fresh engine.
 * Problem starts with a free status and a zero multiplier, so a block that needs other values sets
 * them before it calls criteria().
 */
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "estimation/estimation_engine.h"
#include "support/engine_test_models.h"

namespace {

// Two parameters, one constraint (N = 4), packed as the cross-products leave it.
struct Problem {
  // Lower triangle by rows: element (i, j) sits at i(i-1)/2 + j, so the diagonal falls on 1, 3, 6
  // and 10, and row 4 fills 7 to 10.
  Vector packed{10, 0.0};
  Matrix constraints{3, 1, 0.0};
  IntVector status{3, kStpconFree};
  Vector multipliers{1, 0.0};

  Problem(double jtwj1, double jtwj2, double jtwe1, double jtwe2, double half_ssr, double value) {
    packed(1) = jtwj1;
    packed(3) = jtwj2;
    packed(7) = jtwe1;
    packed(8) = jtwe2;
    packed(9) = value;
    packed(10) = half_ssr;
    constraints(1, 1) = 0.5;
    constraints(2, 1) = -1.0;
    constraints(3, 1) = value;
  }
};

std::array<double, 4> criteria(const Problem& p) {
  EngineModel model({"any", 1, 1, 1, 0, 1, 2, 0, false});
  // Starts at -1 so that a slot left unwritten fails the checks that expect zero.
  std::array<double, 4> record{-1.0, -1.0, -1.0, -1.0};
  EstimationEngine(model.spec, model.fit)
      .convergence_criteria(p.packed, p.status, p.multipliers, 4, 1, p.constraints, record);
  return record;
}

TEST(ConvergenceCriteria, FitPenaltyCosinesAndViolation) {
  {
    SCOPED_TRACE("one residual of 0.1, constraints satisfied");
    const std::array<double, 4> r = criteria(Problem(1.0, 1.0, 0.0, 0.0, 0.005, 0.0));
    EXPECT_NEAR(r[0], 0.01, 1e-17);
    EXPECT_NEAR(r[1], 0.005, 1e-17);
    EXPECT_EQ(r[3], 0.0);
  }
  {
    // A column proportional to e: (J'We)^2 = (J'WJ)(e'We), cosine 1; the
    // other cosine is |0.02| / sqrt(4 * 0.01) = 0.1.
    SCOPED_TRACE("cosines with no multipliers");
    const std::array<double, 4> r = criteria(Problem(0.04, 4.0, 0.02, -0.02, 0.005, -0.3));
    EXPECT_NEAR(r[2], 1.0, 1e-15);
    EXPECT_NEAR(r[3], 0.3, 1e-17);
  }
  {
    // gradient - C lambda: 0.02 - 0.5 * 0.04 = 0 for the first, -0.02 + 0.04
    // for the second, cosine 0.02 / sqrt(4 * 0.01) = 0.1; penalty 0.3 * 0.04.
    SCOPED_TRACE("multipliers take the constraint forces out");
    Problem p(0.04, 4.0, 0.02, -0.02, 0.005, -0.3);
    p.multipliers(1) = 0.04;
    const std::array<double, 4> r = criteria(p);
    EXPECT_NEAR(r[2], 0.1, 1e-15);
    EXPECT_NEAR(r[1], 0.005 + 0.3 * 0.04, 1e-17);
  }
  {
    SCOPED_TRACE("a parameter not free in the last step has no cosine");
    Problem p(0.04, 4.0, 0.02, 0.0, 0.005, 0.0);
    p.status(1) = kStpconHeld;
    EXPECT_EQ(criteria(p)[2], 0.0);
  }
  {
    SCOPED_TRACE("an all-zero Jacobian column has no cosine");
    // J'We is 0.02 here, so a cosine formed without a test for the zero column would divide by
    // zero.
    EXPECT_EQ(criteria(Problem(0.0, 4.0, 0.02, 0.0, 0.005, 0.0))[2], 0.0);
  }
  {
    SCOPED_TRACE("SSR below 1e-6: no cosines");
    // The first gradient would be 0.02 - 0.5 * 2 = -0.98, so the zero cosine comes from the cutoff
    // alone; the penalty 2 * 0.1 still counts.
    Problem p(0.04, 4.0, 0.02, -0.02, 0.25e-6, 0.1);
    p.multipliers(1) = 2.0;
    const std::array<double, 4> r = criteria(p);
    EXPECT_EQ(r[0], 0.5e-6);
    EXPECT_EQ(r[2], 0.0);
    EXPECT_NEAR(r[1], 0.25e-6 + 0.2, 1e-17);
  }
}

}  // namespace
