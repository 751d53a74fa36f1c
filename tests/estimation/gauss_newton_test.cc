#include <gtest/gtest.h>

#include "estimation/estimation_engine.h"
#include "support/engine_test_models.h"

namespace {

struct CrossProductInputs {
  LaggedArray observed;
  LaggedArray implied;
  Array1<LaggedArray> jacobian;
  Matrix constraints;
  Vector weights;
};

// One variable, lags 0 and 1, two parameters, one constraint. Columns
// J1 = (1, 2), J2 = (3, -1), residuals e = (0.5, -0.25), weights (1, 2):
// J'WJ = [9 -1; -1 11], J'We = (-0.5, 2), e'We = 0.375 (by hand).
CrossProductInputs scalar_inputs() {
  CrossProductInputs in;
  in.observed.assign(1, 1, 1, 0.0);
  in.implied.assign(1, 1, 1, 0.0);
  in.observed(0, 1, 1) = 1.5;
  in.implied(0, 1, 1) = 1.0;
  in.observed(1, 1, 1) = 0.25;
  in.implied(1, 1, 1) = 0.5;
  in.jacobian = Array1<LaggedArray>(2, LaggedArray(1, 1, 1, 0.0));
  in.jacobian(1)(0, 1, 1) = 1.0;
  in.jacobian(1)(1, 1, 1) = 2.0;
  in.jacobian(2)(0, 1, 1) = 3.0;
  in.jacobian(2)(1, 1, 1) = -1.0;
  in.constraints.assign(3, 1, 0.0);
  in.constraints(1, 1) = 0.7;
  in.constraints(2, 1) = -0.3;
  in.constraints(3, 1) = 0.2;
  in.weights.assign(2, 1.0);
  in.weights(2) = 2.0;
  return in;
}

TEST(GaussNewtonCrossProducts, PackedLayoutOfTheAugmentedMatrix) {
  const CrossProductInputs in = scalar_inputs();
  EngineModel model({"any", 1, 1, 1, 0, 1, 2, 0, false});
  Vector packed(3, -5.0);
  EstimationEngine(model.spec, model.fit)
      .gauss_newton_cross_products(in.observed, in.implied, in.jacobian, in.constraints, packed, in.weights);
  const double expected[] = {9.0, -1.0, 11.0, 0.7, -0.3, 0.0, -0.5, 2.0, 0.2, 0.1875};
  ASSERT_EQ(packed.size(), 10);
  for (int i = 1; i <= 10; ++i) EXPECT_NEAR(packed(i), expected[i - 1], 1e-15) << i;
}

// Two variables: the lag-0 off-diagonal residual counts in both cells; a
// zero weight removes a lag; observed = implied leaves only the constraint
// values in the last row.
TEST(GaussNewtonCrossProducts, CellsWeightsAndExactFit) {
  struct Case {
    const char* what;
    double eps01;     // residual of lag-0 cells (1,2) and (2,1)
    double eps1;      // residual of lag-1 cell (2,1)
    double w1;        // weight of lag 1
    double last;      // expected 0.5 e'We
    double gradient;  // expected J'We of the parameter whose column is 1 on cell (2,1) of lags 0 and 1
  };
  const double e = 0.1;
  const Case cases[] = {
      {"lag-0 pair counted twice", e, 0.0, 1.0, e * e, e},
      {"P-technique weights", e, 0.3, 0.0, e * e, e},
      {"both lags", e, 0.3, 2.0, 0.5 * (2 * e * e + 2.0 * 0.09), e + 2.0 * 0.3},
      {"exact fit", 0.0, 0.0, 1.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LaggedArray implied(1, 2, 2, 0.3);
    LaggedArray observed = implied;
    observed(0, 1, 2) += c.eps01;
    observed(0, 2, 1) += c.eps01;
    observed(1, 2, 1) += c.eps1;
    Array1<LaggedArray> jacobian(1, LaggedArray(1, 2, 2, 0.0));
    jacobian(1)(0, 2, 1) = 1.0;
    jacobian(1)(1, 2, 1) = 1.0;
    Matrix constraints(2, 1, 0.0);
    constraints(1, 1) = 4.0;
    constraints(2, 1) = -0.125;
    Vector weights(2, 1.0);
    weights(2) = c.w1;
    EngineModel model({"any", 1, 1, 1, 0, 1, 2, 0, false});
    Vector packed;
    EstimationEngine(model.spec, model.fit)
        .gauss_newton_cross_products(observed, implied, jacobian, constraints, packed, weights);
    ASSERT_EQ(packed.size(), 6);  // N = 3
    EXPECT_NEAR(packed(1), 1.0 + c.w1, 1e-15);
    EXPECT_EQ(packed(2), 4.0);
    EXPECT_EQ(packed(3), 0.0);
    EXPECT_NEAR(packed(4), c.gradient, 1e-15);
    EXPECT_EQ(packed(5), -0.125);
    EXPECT_NEAR(packed(6), c.last, 1e-15);
  }
}

// On a whole model, where loading and unique-part columns are mostly zero
// and the process columns are full, every element equals the plain sum over
// all cells in row order, bit for bit.
TEST(GaussNewtonCrossProducts, EqualsThePlainSumsOnAWholeModel) {
  EngineModel model({"ARMA(1,1), SPEAR", 6, 2, 1, 1, 3, 1, 0, false});
  EstimationEngine engine(model.spec, model.fit);
  Vector shifted = model.fit.para;
  for (double& v : shifted) v *= 1.05;
  LaggedArray observed;
  engine.unpack_free_parameters(shifted);
  engine.implied_lagged_matrices(model.notes, &observed);
  LaggedArray implied;
  engine.unpack_free_parameters(model.fit.para);
  engine.implied_lagged_matrices(model.notes, &implied);
  engine.implied_jacobian();
  const int npar = model.fit.npar();
  const int nc = model.nc();
  Matrix constraints(npar + 1, nc, 0.0);
  engine.constraint_values_and_jacobian(constraints);
  Vector weights(4, 1.0);
  weights(2) = 0.5;
  weights(4) = 2.0;
  Vector packed;
  engine.gauss_newton_cross_products(observed, implied, model.fit.whole_derivative, constraints, packed, weights);

  const Array1<LaggedArray>& J = model.fit.whole_derivative;
  auto plain = [&](auto left, auto right) {
    double sum = 0.0;
    for (int k = 0; k <= 3; ++k) {
      for (int i = 1; i <= 6; ++i) {
        for (int j = 1; j <= 6; ++j) sum += left(k, i, j) * (right(k, i, j) * weights(k + 1));
      }
    }
    return sum;
  };
  auto column = [&](int t) { return [&, t](int k, int i, int j) { return J(t)(k, i, j); }; };
  auto residual = [&](int k, int i, int j) { return observed(k, i, j) - implied(k, i, j); };
  const int N = npar + nc + 1;
  for (int a = 1; a <= npar; ++a) {
    for (int b = 1; b <= a; ++b) ASSERT_EQ(packed(packed_index(a, b)), plain(column(b), column(a))) << a << " " << b;
    ASSERT_EQ(packed(packed_index(N, a)), plain(residual, column(a))) << a;
  }
  EXPECT_EQ(packed(packed_index(N, N)), 0.5 * plain(residual, residual));
  for (int k = 1; k <= nc; ++k) {
    for (int t = 1; t <= npar; ++t) EXPECT_EQ(packed(packed_index(npar + k, t)), constraints(t, k));
    EXPECT_EQ(packed(packed_index(N, npar + k)), constraints(npar + 1, k));
  }
}

}  // namespace
