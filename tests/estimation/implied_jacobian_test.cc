/*
 * Checks the derivatives of the implied lagged matrices by the free parameters, stored as one
 * LaggedArray per parameter in fit.whole_derivative. One test compares them with central
 * differences of implied_sigma(), the others with zero patterns, closed forms and sums over
 * equality groups. The order of calls is fixed: implied_lagged_matrices first, at the current
 * values, then implied_jacobian. A parameter's column is found by taking 1000 off its code in the
 * fix arrays, which is valid for free elements only.
 */
#include <vector>

#include <gtest/gtest.h>

#include "estimation/estimation_engine.h"
#include "finite_difference.h"
#include "support/engine_test_models.h"

namespace {

// The mix matters: orders up to three reach the higher lags, the groups make several cells share a
// column, and the case without process weights takes the path that has no state.
const EngineModelCase kModels[] = {
    {"ARMA(3,3), SPEAR, fixed elements and groups", 5, 2, 3, 3, 6, 1, 0, true},
    {"ARMA(1,2), groups", 4, 2, 1, 2, 4, 2, 0, true},
    {"AR(2), diagonal Psi, SPEAR, groups", 4, 2, 2, 0, 3, 1, 1, true},
    {"MA(3), three factors", 6, 3, 0, 3, 3, 2, 0, false},
    {"no process weights, SPEAR", 3, 2, 0, 0, 2, 1, 0, false},
    {"one factor ARMA(2,1)", 3, 1, 2, 1, 4, 1, 0, false},
};

// Works on the caller's model and leaves it at x. The result is the raw storage of sigma, so
// element r here and element r of a Jacobian column are the same cell.
std::vector<double> implied_sigma(EngineModel& model, const Vector& x) {
  EstimationEngine engine(model.spec, model.fit);
  engine.unpack_free_parameters(x);
  LaggedArray sigma;
  engine.implied_lagged_matrices(model.notes, &sigma);
  return std::vector<double>(sigma.data(), sigma.data() + sigma.size());
}

TEST(ImpliedJacobian, AgreesWithCentralDifferencesForEveryParameterType) {
  for (const EngineModelCase& c : kModels) {
    SCOPED_TRACE(c.what);
    EngineModel model(c);
    EstimationEngine engine(model.spec, model.fit);
    const Vector x0 = model.fit.para;
    engine.unpack_free_parameters(x0);
    engine.implied_lagged_matrices(model.notes);
    engine.implied_jacobian();
    // Taken by value because the differences below evaluate the same model, and so the same fit,
    // at shifted points.
    const Array1<LaggedArray> jacobian = model.fit.whole_derivative;
    ASSERT_EQ(jacobian.size(), model.fit.npar());
    for (const LaggedArray& column : jacobian) {
      // Checked before the comparison, which reads the column's raw storage with indices taken
      // from sigma and relies on equal shapes.
      ASSERT_EQ(column.max_lag(), c.nlag);
      ASSERT_EQ(column.rows(), c.mv);
    }
    EXPECT_EQ(expect_matches_central_differences([&](const Vector& x) { return implied_sigma(model, x); }, x0,
                                                 [&](int q, int r) { return jacobian(q).data()[r]; }),
              0);
    EXPECT_EQ(model.report.str(), "");
  }
}

// Zero patterns that follow from the model: AR weights of lag l and MA weights
// of lag e do not reach the lags below; without process weights the
// loadings and Psi reach lag 0 only; rho and xi touch their own diagonal.
TEST(ImpliedJacobian, LagsAParameterCannotReachAreZero) {
  EngineModelCase c{"ARMA(3,3)", 3, 1, 3, 3, 6, 1, 0, false};
  EngineModel model(c);
  EstimationEngine engine(model.spec, model.fit);
  engine.implied_lagged_matrices(model.notes);
  engine.implied_jacobian();
  for (int l = 1; l <= 3; ++l) {
    const int qa = model.spec.Afix(l, 1, 1) - 1000;
    const int qb = model.spec.Bfix(l, 1, 1) - 1000;
    // For l = 2, lags 0 and 1 must be exactly zero and lag 2 must not be. Cell (2,3) is off the
    // diagonal, so no unique part enters it.
    for (int k = 0; k < l; ++k) {
      EXPECT_EQ(model.fit.whole_derivative(qa)(k, 2, 3), 0.0) << l << " " << k;
      EXPECT_EQ(model.fit.whole_derivative(qb)(k, 2, 3), 0.0) << l << " " << k;
    }
    // Guards against a column that passes the zero checks because it was never filled.
    EXPECT_NE(model.fit.whole_derivative(qa)(l, 2, 3), 0.0);
    EXPECT_NE(model.fit.whole_derivative(qb)(l, 2, 3), 0.0);
  }

  EngineModel white({"white noise factors, diagonal Psi", 3, 2, 0, 0, 2, 1, 1, false});
  EstimationEngine white_engine(white.spec, white.fit);
  // Set in spec after the parameters were numbered. It holds because no unpack follows, which
  // would write the old value from para back.
  white.spec.rhoval(2) = 0.0;
  white_engine.implied_lagged_matrices(white.notes);
  white_engine.implied_jacobian();
  for (int q = 1; q <= white.fit.npar(); ++q) {
    // The rho and xi columns are left out because they may reach later lags through the powers of
    // rho; the block after the loop checks them for variable 2.
    const bool specific = q == white.spec.rhofix(2) - 1000 || q == white.spec.xifix(2) - 1000 ||
                          q == white.spec.rhofix(1) - 1000 || q == white.spec.xifix(1) - 1000 ||
                          q == white.spec.rhofix(3) - 1000 || q == white.spec.xifix(3) - 1000;
    if (specific) continue;
    for (int k = 1; k <= 2; ++k) {
      for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(white.fit.whole_derivative(q)(k, i, j), 0.0) << q;
      }
    }
  }
  // rho = 0: the rho column holds xi at lag 1 only; the xi column 1 at lag 0 only.
  const LaggedArray& rho = white.fit.whole_derivative(white.spec.rhofix(2) - 1000);
  const LaggedArray& xi = white.fit.whole_derivative(white.spec.xifix(2) - 1000);
  // The specific part at lag k is xi * rho^k, with derivatives k * xi * rho^(k-1) by rho and rho^k
  // by xi. At rho = 0 these give 0, xi, 0 and 1, 0, 0 for lags 0 to 2; a shortcut that divides by
  // rho would break down here.
  EXPECT_EQ(rho(0, 2, 2), 0.0);
  EXPECT_EQ(rho(1, 2, 2), white.spec.xival(2));
  EXPECT_EQ(rho(2, 2, 2), 0.0);
  EXPECT_EQ(xi(0, 2, 2), 1.0);
  EXPECT_EQ(xi(1, 2, 2), 0.0);
  EXPECT_EQ(rho(1, 1, 2), 0.0);
  // Diagonal Psi, no process: the dpsi(j) column at lag 0 is Lambda(:, j) Lambda(:, j)'.
  const LaggedArray& dpsi1 = white.fit.whole_derivative(white.spec.dpsifix(1) - 1000);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      EXPECT_NEAR(dpsi1(0, i, j), white.spec.loadval(i, 1) * white.spec.loadval(j, 1), 1e-15);
    }
  }
}

// A fixed loading has no column; a group's column is the sum of its members'.
TEST(ImpliedJacobian, GroupsSumTheirMembersAndFixedElementsAddNothing) {
  EngineModelCase c{"AR(1)", 4, 2, 1, 0, 2, 2, 0, false};
  EngineModel single(c);
  EstimationEngine single_engine(single.spec, single.fit);
  single_engine.implied_lagged_matrices(single.notes);
  single_engine.implied_jacobian();

  EngineModel grouped(c);  // same values, loadings (2,1) and (3,1) joined, (1,2) fixed
  // The arrays hold parameter codes from the first numbering. Filling them with 1 marks the
  // elements as free again before the new numbering.
  grouped.spec.loadfix.fill(1);
  grouped.spec.Afix.fill(1);
  grouped.spec.dpsifix.fill(1);
  grouped.spec.kpsifix.fill(1);
  grouped.spec.epsfix.fill(1);
  grouped.spec.dthetafix.fill(1);
  grouped.spec.kthetafix.fill(1);
  // An equal non-zero group number makes the two loadings one parameter.
  grouped.spec.loadequ(2, 1) = 1;
  grouped.spec.loadequ(3, 1) = 1;
  grouped.spec.loadval(3, 1) = grouped.spec.loadval(2, 1);
  // Both models must sit at the same point, or their derivatives could not be compared.
  single.spec.loadval(3, 1) = single.spec.loadval(2, 1);
  grouped.spec.loadfix(1, 2) = 0;
  grouped.fit = ModelFitState();
  ProcessModel(grouped.spec, grouped.fit).number_free_parameters(grouped.report, grouped.console);
  // A new fit drops the old codes' parameters and Jacobian, so both matrices and derivatives are
  // computed again below.
  single.fit = ModelFitState();
  single.spec.loadfix.fill(1);
  single.spec.Afix.fill(1);
  single.spec.dpsifix.fill(1);
  single.spec.kpsifix.fill(1);
  single.spec.epsfix.fill(1);
  single.spec.dthetafix.fill(1);
  single.spec.kthetafix.fill(1);
  ProcessModel(single.spec, single.fit).number_free_parameters(single.report, single.console);
  single_engine.implied_lagged_matrices(single.notes);
  single_engine.implied_jacobian();
  EstimationEngine grouped_engine(grouped.spec, grouped.fit);
  grouped_engine.implied_lagged_matrices(grouped.notes);
  grouped_engine.implied_jacobian();

  // One parameter fewer for the joined pair and one for the fixed loading.
  EXPECT_EQ(grouped.fit.npar(), single.fit.npar() - 2);
  const LaggedArray& joined = grouped.fit.whole_derivative(grouped.spec.loadfix(2, 1) - 1000);
  const LaggedArray& first = single.fit.whole_derivative(single.spec.loadfix(2, 1) - 1000);
  const LaggedArray& second = single.fit.whole_derivative(single.spec.loadfix(3, 1) - 1000);
  // By the chain rule, moving the shared value moves both loadings at once, so the two separate
  // columns add up.
  for (int k = 0; k <= 2; ++k) {
    for (int i = 1; i <= 4; ++i) {
      for (int j = 1; j <= 4; ++j) EXPECT_NEAR(joined(k, i, j), first(k, i, j) + second(k, i, j), 1e-15);
    }
  }
}

}  // namespace
