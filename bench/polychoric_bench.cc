// Polychoric lagged correlation matrices of one ordinal sample: the work
// the parametric bootstrap repeats for every replication when GENMAN = 4.
#include <benchmark/benchmark.h>

#include "data/polychoric_lagged.h"
#include "util/name_list.h"
#include "util/random.h"
#include "util/text_file.h"

namespace {

// p variables loading 0.7 on one AR(1) factor (coefficient 0.6), cut into
// five categories at the quintiles of the standard normal.
IntMatrix ordinal_sample(int nt, int p) {
  RandomGeneratorState state;
  state.seeds[0] = 1234;
  state.seeds[1] = 5678;
  state.seeds[2] = 9012;
  const double cuts[4] = {-0.8416, -0.2533, 0.2533, 0.8416};
  IntMatrix codes(nt, p);
  double f = normal_random(state);
  for (int t = 1; t <= nt; ++t) {
    f = 0.6 * f + 0.8 * normal_random(state);
    for (int v = 1; v <= p; ++v) {
      const double y = 0.7 * f + 0.71 * normal_random(state);
      int category = 0;
      for (const double cut : cuts) category += y > cut ? 1 : 0;
      codes(t, v) = category;
    }
  }
  return codes;
}

void BM_PolychoricFromSample(benchmark::State& bench) {
  const int nt = static_cast<int>(bench.range(0));
  const int p = static_cast<int>(bench.range(1));
  const int L = static_cast<int>(bench.range(2));
  const IntMatrix codes = ordinal_sample(nt, p);
  NameList names(p, "VAR     ");
  LaggedArray R(L, p, p);
  for (auto _ : bench) {
    polychoric_from_sample(null_stream(), codes, names, R);
    benchmark::DoNotOptimize(R.data());
  }
  bench.SetLabel(std::to_string(p * (p - 1) / 2 + L * p * p) + " pairs");
}

}  // namespace

BENCHMARK(BM_PolychoricFromSample)->Args({200, 6, 2})->Args({200, 6, 0})->Args({500, 6, 2})->Args({200, 12, 2})
    ->Unit(benchmark::kMillisecond);
