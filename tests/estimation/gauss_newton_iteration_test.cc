#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "estimation/estimation_engine.h"
#include "support/engine_test_models.h"
#include "util/text_file.h"

namespace {

// The pieces together: full constrained Gauss-Newton steps from a perturbed
// start towards data that no parameter vector fits exactly. At the solution
// the constraints hold and, once the constraint forces (the multipliers) are
// taken out, the residuals are orthogonal to every Jacobian column: the
// residual cosines vanish only if the multipliers' signs and the packed
// layout agree between the cross-products, STPCON and the measures.
TEST(GaussNewtonIteration, ConvergesToAConstrainedStationaryPoint) {
  const EngineModelCase cases[] = {
      {"ARMA(1,1), two factors", 5, 2, 1, 1, 3, 2, 0, false},
      {"AR(2), diagonal Psi, SPEAR", 4, 1, 2, 0, 3, 1, 1, false},
  };
  for (const EngineModelCase& c : cases) {
    SCOPED_TRACE(c.what);
    EngineModel model(c);
    ModelSpecification& spec = model.spec;
    ASSERT_EQ(standardize_process_values(spec, model.notes), 0);
    if (c.nf == 2) {  // one zero loading per factor: no rotation is left free
      spec.loadfix(1, 2) = 0;
      spec.loadval(1, 2) = 0.0;
      spec.loadfix(c.mv, 1) = 0;
      spec.loadval(c.mv, 1) = 0.0;
    }
    model.fit = ModelFitState();
    ProcessModel(spec, model.fit).number_free_parameters(model.report, model.console);
    EstimationEngine engine(spec, model.fit);

    // Data: the implied matrices of the true point, disturbed (lag 0 symmetrically).
    LaggedArray Sigma;
    engine.unpack_free_parameters(model.fit.para);
    engine.implied_lagged_matrices(model.notes, &Sigma);
    for (int k = 0; k <= c.nlag; ++k) {
      for (int i = 1; i <= c.mv; ++i) {
        for (int j = 1; j <= c.mv; ++j) {
          const int a = k == 0 ? std::max(i, j) : i, b = k == 0 ? std::min(i, j) : j;
          Sigma(k, i, j) += 0.02 * std::sin(3.1 * k + 1.3 * a + 0.7 * b);
        }
      }
    }

    const int npar = model.fit.npar();
    const int nc = model.nc();
    const int N = npar + nc + 1;
    Vector x = model.fit.para;
    for (int t = 1; t <= npar; ++t) x(t) *= 1.0 + 0.03 * std::cos(t);
    const Vector Plo(npar + nc, -1e10), Pup(npar + nc, 1e10);
    const Vector weight(c.nlag + 1, 1.0);
    LaggedArray rep_sigma;
    Matrix constraints(npar + 1, nc, 0.0);
    Vector aug_hessian, D, V, lagrange(nc, 0.0);
    IntVector INA, INB(npar + nc, kStpconFree);
    StpconCounters counters;
    std::array<double, 4> inf_iteration{}, first{};
    for (int iteration = 0; iteration <= 12; ++iteration) {
      engine.unpack_free_parameters(x);
      engine.implied_lagged_matrices(model.notes, &rep_sigma);
      engine.implied_jacobian();
      engine.constraint_values_and_jacobian(constraints);
      engine.gauss_newton_cross_products(Sigma, rep_sigma, model.fit.whole_derivative, constraints, aug_hessian,
                                         weight);
      engine.convergence_criteria(aug_hessian, INB, lagrange, N, nc, constraints, inf_iteration);
      if (iteration == 0) first = inf_iteration;
      Vector para_new = x;
      engine.STPCON(aug_hessian, D, para_new, Plo, Pup, N, nc, V, counters, INA, INB, null_stream());
      for (int t = 1; t <= npar; ++t) x(t) = para_new(t) + D(t);
      for (int k = 1; k <= nc; ++k) lagrange(k) = D(npar + k);
    }
    EXPECT_GT(first[3], 1e-3);  // the start violates the constraints
    EXPECT_LT(inf_iteration[3], 1e-10);
    EXPECT_LT(inf_iteration[2], 1e-6);
    EXPECT_GT(inf_iteration[0], 1e-4);  // the data are not fitted exactly
    EXPECT_EQ(counters.nrep + counters.nrec + counters.ninc + counters.nacb + counters.naic, 0);
    for (int i = 1; i <= npar + nc; ++i) EXPECT_EQ(INB(i), kStpconFree) << i;
  }
}

}  // namespace
