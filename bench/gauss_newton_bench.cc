// One full Gauss-Newton iteration of the estimation engine: unpacking, the
// implied matrices, their Jacobian, the constraints, the cross-products of
// one individual and the constrained step. Every fit, and every bootstrap
// replicate, repeats it tens of times.
#include <benchmark/benchmark.h>

#include <iostream>

#include "estimation/estimation_engine.h"
#include "support/engine_test_models.h"
#include "util/text_file.h"

namespace {

void BM_GaussNewtonIteration(benchmark::State& bench) {
  EngineModelCase c;
  c.what = "bench";
  c.mv = static_cast<int>(bench.range(0));
  c.nf = static_cast<int>(bench.range(1));
  c.nar = static_cast<int>(bench.range(2));
  c.nma = static_cast<int>(bench.range(3));
  c.nlag = static_cast<int>(bench.range(4));
  EngineModel model(c);
  EstimationEngine engine(model.spec, model.fit);
  const int npar = model.fit.npar();
  const int nc = model.nc();
  const int N = npar + nc + 1;

  // Observed matrices: those implied by parameters 5% away from the start.
  Vector x = model.fit.para;
  Vector shifted = x;
  for (double& v : shifted) v *= 1.05;
  LaggedArray Sigma;
  engine.unpack_free_parameters(shifted);
  engine.implied_lagged_matrices(model.notes, &Sigma);

  LaggedArray rep_sigma;
  Matrix constraints(npar + 1, nc, 0.0);
  Vector aug_hessian;
  Vector Taug_hessian;
  Vector D;
  Vector V;
  IntVector INA;
  IntVector INB;
  StpconCounters counters;
  Vector para_new;
  const Vector Plo(npar + nc, -1e10);
  const Vector Pup(npar + nc, 1e10);
  const Vector weight(c.nlag + 1, 1.0);
  for (auto _ : bench) {
    engine.unpack_free_parameters(x);
    engine.implied_lagged_matrices(model.notes, &rep_sigma);
    engine.implied_jacobian();
    engine.constraint_values_and_jacobian(constraints);
    engine.gauss_newton_cross_products(Sigma, rep_sigma, model.fit.whole_derivative, constraints, aug_hessian,
                                       weight);
    Taug_hessian = aug_hessian;
    para_new = x;
    engine.STPCON(Taug_hessian, D, para_new, Plo, Pup, N, nc, V, counters, INA, INB, null_stream());
    benchmark::DoNotOptimize(D.data());
  }
  bench.counters["npar"] = npar;
  bench.counters["nc"] = nc;
}

// mv, nf, nar, nma, nlag.
BENCHMARK(BM_GaussNewtonIteration)
    ->Args({6, 2, 1, 1, 3})
    ->Args({20, 4, 2, 0, 5})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
