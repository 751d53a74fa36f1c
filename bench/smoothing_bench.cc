// One smoothing job (target fit, simplex, the Newton stages) on a skewed
// sample of BNUMBER values, the normal target and CIORDER stages: with
// CITYPE = DENSITY every reported quantity of every data set runs one.
#include <benchmark/benchmark.h>

#include <random>
#include <sstream>

#include "bootstrap/tests/smoothing_job.h"
#include "run/run_state.h"

namespace {

void BM_SmoothingJob(benchmark::State& bench) {
  const int n = static_cast<int>(bench.range(0));
  const int max_degree = static_cast<int>(bench.range(1));
  std::mt19937 generator(12345);
  std::gamma_distribution<double> gamma(2.0, 0.5);
  Vector sample(n);
  for (double& v : sample) v = gamma(generator);

  std::ostringstream report, console;
  RunState run;
  run.report = &report;
  run.console_out = &console;
  run.smoothing.SIMPLEX = 1;
  run.smoothing.sample_size = n;
  run.smoothing.statistic_count = 1;
  run.smoothing.Ntarget = 1;
  run.smoothing.max_degree = max_degree;
  for (auto _ : bench) {
    run.smoothing_results.RawData = sample;
    report.str("");
    console.str("");
    benchmark::DoNotOptimize(bootstrap::run_smoothing_job(run));
  }
}
BENCHMARK(BM_SmoothingJob)->ArgsProduct({{200, 1000, 5000}, {5, 7}})->Unit(benchmark::kMillisecond);

}  // namespace
