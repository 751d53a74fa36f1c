/*
 * Checks the matrix of identification constraints, in which row q holds the derivatives by
 * parameter q and the last row the negated constraint values. constraints_at() moves a model to a
 * parameter vector and evaluates the matrix, and constraint_functions() turns its last row into
 * the functions that are differenced numerically. Further tests compare with one-factor formulas,
 * with zeros for a standardized process and with white noise factors. Values set directly in spec
 * need renumber() before constraints_at(), which unpacks para over them.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "estimation/estimation_engine.h"
#include "finite_difference.h"
#include "support/engine_test_models.h"

namespace {

// Between them the cases cover pure AR, pure MA, mixed and absent process weights, one to three
// factors, and both forms of Psi.
const EngineModelCase kModels[] = {
    {"ARMA(3,3), SPEAR, fixed elements and groups", 5, 2, 3, 3, 6, 1, 0, true},
    {"ARMA(1,2), groups", 4, 2, 1, 2, 4, 2, 0, true},
    {"AR(2), diagonal Psi, groups", 4, 2, 2, 0, 3, 1, 1, true},
    {"MA(3), three factors", 6, 3, 0, 3, 3, 2, 0, false},
    {"no process weights", 3, 2, 0, 0, 2, 1, 0, false},
    {"one factor ARMA(2,1)", 3, 1, 2, 1, 4, 1, 0, false},
};

// Leaves the model at x, since unpacking writes x into its value arrays; after a run of
// differences the model therefore sits at the last shifted point, not at the start.
Matrix constraints_at(EngineModel& model, const Vector& x) {
  EstimationEngine engine(model.spec, model.fit);
  engine.unpack_free_parameters(x);
  engine.implied_lagged_matrices(model.notes);
  // The odd fill value makes an entry that the call fails to set stand out, where a zero could
  // pass for a correct derivative.
  Matrix constraints(model.fit.npar() + 1, model.nc(), -7.0);
  engine.constraint_values_and_jacobian(constraints);
  return constraints;
}

// The constraint functions g_k, from the negated value row.
std::vector<double> constraint_functions(EngineModel& model, const Vector& x) {
  const Matrix constraints = constraints_at(model, x);
  std::vector<double> g;
  for (int k = 1; k <= constraints.cols(); ++k) g.push_back(-constraints(constraints.rows(), k));
  return g;
}

TEST(ConstraintValuesAndJacobian, AgreesWithCentralDifferencesForEveryParameterType) {
  for (const EngineModelCase& c : kModels) {
    SCOPED_TRACE(c.what);
    EngineModel model(c);
    const Vector x0 = model.fit.para;
    const Matrix constraints = constraints_at(model, x0);
    // The helper counts quantities from 0 and the matrix columns from 1, hence r + 1. The analytic
    // matrix was returned by value, so moving the model does not disturb it.
    EXPECT_EQ(expect_matches_central_differences([&](const Vector& x) { return constraint_functions(model, x); }, x0,
                                                 [&](int q, int r) { return constraints(q, r + 1); }),
              0);
    // Loadings and unique parts enter no constraint.
    for (int g = 1; g <= c.mv; ++g) {
      for (int k = 1; k <= model.nc(); ++k) {
        // A fixed element has code 0, which would give row -1000, so it must be skipped.
        if (model.spec.epsfix(g) != 0) {
          EXPECT_EQ(constraints(model.spec.epsfix(g) - 1000, k), 0.0);
        }
        if (model.spec.loadfix(g, 1) != 0) {
          EXPECT_EQ(constraints(model.spec.loadfix(g, 1) - 1000, k), 0.0);
        }
      }
    }
  }
}

// Numbers the model again so that para holds the values just set.
void renumber(EngineModel& model) {
  model.fit = ModelFitState();
  ProcessModel(model.spec, model.fit).number_free_parameters(model.report, model.console);
}

// Numbering leaves 1000 + q in the fix arrays for parameter q. Valid for free elements only.
int row_of(int code) { return code - 1000; }

// One factor, so every matrix is a number.
TEST(ConstraintValuesAndJacobian, ScalarWorkedCases) {
  const double a = 0.6, b = -0.4, theta = 0.7, psi = 0.5;
  {
    SCOPED_TRACE("AR(1)");
    EngineModel model({"AR(1)", 1, 1, 1, 0, 1, 2, 0, false});
    model.spec.Aval(1, 1, 1) = a;
    model.spec.dthetaval(1) = theta;
    model.spec.dpsival(1) = psi;
    renumber(model);
    const Matrix C = constraints_at(model, model.fit.para);
    const int n1 = model.fit.npar() + 1, ra = row_of(model.spec.Afix(1, 1, 1));
    const int rt = row_of(model.spec.dthetafix(1)), rp = row_of(model.spec.dpsifix(1));
    ASSERT_EQ(C.cols(), 2);
    EXPECT_NEAR(C(n1, 1), 1.0 - (theta + psi), 1e-15);
    EXPECT_EQ(C(rt, 1), 1.0);
    EXPECT_EQ(C(rp, 1), 1.0);
    EXPECT_EQ(C(ra, 1), 0.0);
    // The second constraint is theta - a^2 (theta + psi). With a = 0.6, theta = 0.7 and psi = 0.5
    // the value row holds 0.36 * 1.2 - 0.7 = -0.268, and the derivative by a is -1.2 * 1.2 =
    // -1.44.
    EXPECT_NEAR(C(n1, 2), a * a * theta + a * a * psi - theta, 1e-15);
    EXPECT_NEAR(C(rt, 2), 1.0 - a * a, 1e-15);
    EXPECT_NEAR(C(rp, 2), -a * a, 1e-15);
    EXPECT_NEAR(C(ra, 2), -2.0 * a * (theta + psi), 1e-15);
  }
  {
    SCOPED_TRACE("MA(1)");
    EngineModel model({"MA(1)", 1, 1, 0, 1, 1, 2, 0, false});
    model.spec.Bval(1, 1, 1) = b;
    model.spec.dthetaval(1) = theta;
    model.spec.dpsival(1) = psi;
    renumber(model);
    const Matrix C = constraints_at(model, model.fit.para);
    const int n1 = model.fit.npar() + 1, rb = row_of(model.spec.Bfix(1, 1, 1));
    const int rt = row_of(model.spec.dthetafix(1)), rp = row_of(model.spec.dpsifix(1));
    // Here theta must equal b^2 psi: 0.16 * 0.5 - 0.7 = -0.62, and the derivative by b is 0.8 *
    // 0.5 = 0.4.
    EXPECT_NEAR(C(n1, 2), b * b * psi - theta, 1e-15);
    EXPECT_EQ(C(rt, 2), 1.0);
    EXPECT_NEAR(C(rp, 2), -b * b, 1e-15);
    EXPECT_NEAR(C(rb, 2), -2.0 * b * psi, 1e-15);
  }
  {
    SCOPED_TRACE("AR(2): the second state variance");
    EngineModel model({"AR(2)", 1, 1, 2, 0, 2, 2, 0, false});
    model.spec.Aval(1, 1, 1) = 0.5;
    model.spec.Aval(2, 1, 1) = -0.3;
    model.spec.kthetaval(1) = 0.4;
    renumber(model);
    const Matrix C = constraints_at(model, model.fit.para);
    ASSERT_EQ(C.cols(), 4);  // unit variance, then cells (1,1), (1,2), (2,2)
    const int rt2 = row_of(model.spec.dthetafix(2));
    // dtheta(2) adds to the second state variance, which the state recursion shifts into the
    // first: derivative -1 in cell (1,1), 1 in its own cell (2,2), and nothing in the covariance
    // or the factor variance.
    EXPECT_EQ(C(rt2, 1), 0.0);
    EXPECT_EQ(C(rt2, 2), -1.0);
    EXPECT_EQ(C(rt2, 3), 0.0);
    EXPECT_EQ(C(rt2, 4), 1.0);
  }
}

// A stationary process rescaled to unit variances satisfies every constraint.
TEST(ConstraintValuesAndJacobian, StandardizedStationaryProcessHasZeroValues) {
  const EngineModelCase cases[] = {
      {"ARMA(2,1), two factors", 3, 2, 2, 1, 3, 2, 0, false},
      {"MA(2), diagonal Psi", 3, 2, 0, 2, 2, 2, 1, false},
  };
  for (const EngineModelCase& c : cases) {
    SCOPED_TRACE(c.what);
    EngineModel model(c);
    ASSERT_EQ(standardize_process_values(model.spec, model.notes), 0);
    // Without this para would still hold the values from before the rescaling, and
    // constraints_at() would put them back.
    renumber(model);
    const Matrix C = constraints_at(model, model.fit.para);
    for (int k = 1; k <= model.nc(); ++k) EXPECT_NEAR(C(model.fit.npar() + 1, k), 0.0, 1e-12) << k;
  }
}

// Without process weights only the unit variances exist, and with a
// diagonal Psi the variance of factor k depends on dpsi(k) alone.
TEST(ConstraintValuesAndJacobian, NoProcessWeightsDiagonalPsi) {
  EngineModel model({"white noise", 3, 2, 0, 0, 1, 2, 1, false});
  const Matrix C = constraints_at(model, model.fit.para);
  ASSERT_EQ(C.cols(), 2);
  for (int k = 1; k <= 2; ++k) {
    // The constraint is dpsi(k) - 1, so its derivative is 1 for its own factor and 0 for the
    // other.
    for (int q = 1; q <= 2; ++q) EXPECT_EQ(C(row_of(model.spec.dpsifix(q)), k), q == k ? 1.0 : 0.0);
    EXPECT_EQ(C(model.fit.npar() + 1, k), 1.0 - model.spec.dpsival(k));
  }
}

}  // namespace
